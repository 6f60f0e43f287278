// A minimal engine plug-in for the loader and script tests; TEST_API_VERSION picks the
// interface version it reports. It makes no projects and adds the table "TESTENGINE" to
// script states.
#include "support/nullengine.h"

#include "kv/script/luastate.h"

namespace {

class TestEngine : public KVTest::NullEngine
{
public:
    using NullEngine::NullEngine;

    unsigned short APIVersion() const override { return TEST_API_VERSION; }
    void registerScriptClasses(KV::LuaState& lua) override
    {
        lua.globals().table("TESTENGINE").setEnumeration("Kind", {{"First", 1}});
    }
    QString queryString(StringType type, unsigned) const override
    {
        return type == ProjectFilter ? QStringLiteral("*.def") : QString();
    }
};

} // namespace

KV_ENTRY_POINT KV::Engine* createEngine(const QString& name)
{
    static TestEngine engine(name);
    return &engine;
}
