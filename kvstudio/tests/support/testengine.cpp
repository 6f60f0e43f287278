// A minimal engine plug-in for the loader and script tests. It speaks the program's
// interface version, but staged as the engine "old" the one after it, which the loader
// refuses. It makes no projects and adds the table "TESTENGINE" to script states.
#include "support/nullengine.h"

#include "kv/script/luastate.h"

namespace {

class TestEngine : public KVTest::NullEngine
{
public:
    explicit TestEngine(const QString& name) : NullEngine(name), m_old(name == QLatin1String("old")) {}

    // The null engine's version is the program's.
    unsigned short APIVersion() const override
    {
        return m_old ? NullEngine::APIVersion() + 1 : NullEngine::APIVersion();
    }
    void registerScriptClasses(KV::LuaState& lua) override
    {
        lua.globals().table("TESTENGINE").setEnumeration("Kind", {{"First", 1}});
    }
    QString queryString(StringType type, unsigned) const override
    {
        return type == ProjectFilter ? QStringLiteral("*.def") : QString();
    }

private:
    bool m_old;
};

} // namespace

KV_ENTRY_POINT KV::Engine* createEngine(const QString& name)
{
    static TestEngine engine(name);
    return &engine;
}
