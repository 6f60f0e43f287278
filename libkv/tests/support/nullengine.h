#pragma once

#include "kv/engineapi/engine.h"
#include "kv/project/projectfile.h"

namespace KVTest {

// An engine that answers everything with nothing: no projects, files, editors, tools,
// searches or strings; only its settings (instances and options) work. Test engines
// derive from it and override what their tests look at.
class NullEngine : public KV::Engine
{
public:
    explicit NullEngine(const QString& name = QStringLiteral("test")) : KV::Engine(name) {}

    QMap<QString, QString> parameterTemplates() const override { return {}; }
    unsigned short APIVersion() const override { return 0x100; }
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
    QString fileFromArchive(const KV::Archive&) const override { return QString(); }
    KV::Project* createProject(KV::ParentProject*, int, unsigned) const override { return nullptr; }
    KV::Project* createProjectFromFile(KV::ParentProject*, KV::Archive&, const QString&, KV::JobStats*,
                                       unsigned) const override
    {
        return nullptr;
    }
    unsigned toolCount() const override { return 0; }
    void executeTool(unsigned, KV::Project*) const override {}
    QString queryString(StringType, unsigned) const override { return QString(); }
    QMap<int, QString> singleFileFilters() const override { return {}; }
    KV::ProjectFile* createFile(int, KV::Project*) override { return nullptr; }
};

} // namespace KVTest
