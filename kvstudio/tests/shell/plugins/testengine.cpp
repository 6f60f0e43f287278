// A minimal engine plug-in for the loader and script tests; TEST_API_VERSION picks the
// interface version it reports. It makes no projects and adds the table "TESTENGINE" to
// script states.
#include "kv/engineapi/engine.h"
#include "kv/script/luastate.h"

namespace {

class TestEngine : public KV::Engine
{
public:
    explicit TestEngine(const QString& name) : KV::Engine(name) {}

    QMap<QString, QString> parameterTemplates() const override { return {}; }
    unsigned short APIVersion() const override { return TEST_API_VERSION; }
    SearchInfo searchInfo() const override { return {}; }
    void customReplace(unsigned, KV::ProjectFile*) const override {}
    void customSearch(unsigned, const KV::ProjectFile*, QList<KV::ProjectFile::SearchResult>&) const override {}
    void symbolSearch(const QString&, unsigned, const KV::CodeDocument*,
                      QList<KV::ProjectFile::SearchResult>&) const override
    {
    }
    void initializeInterface(QVector<KV::Editor*>&, QVector<KV::ExtraEditor*>&,
                             QVector<KV::Workspace*>&) const override
    {
    }
    void registerScriptClasses(KV::LuaState& lua) override
    {
        lua.globals().table("TESTENGINE").setEnumeration("Kind", {{"First", 1}});
    }
    QString fileFromArchive(const KV::Archive&) const override { return QString(); }
    KV::Project* createProject(KV::ParentProject*, int, unsigned) const override { return nullptr; }
    KV::Project* createProjectFromFile(KV::ParentProject*, KV::Archive&, const QString&, KV::JobStats*,
                                       unsigned) const override
    {
        return nullptr;
    }
    unsigned toolCount() const override { return 0; }
    void executeTool(unsigned, KV::Project*) const override {}
    QString queryString(StringType type, unsigned) const override
    {
        return type == ProjectFilter ? QStringLiteral("*.def") : QString();
    }
    QMap<int, QString> singleFileFilters() const override { return {}; }
    KV::ProjectFile* createFile(int, KV::Project*) override { return nullptr; }
};

} // namespace

KV_ENTRY_POINT KV::Engine* createEngine(const QString& name)
{
    static TestEngine engine(name);
    return &engine;
}
