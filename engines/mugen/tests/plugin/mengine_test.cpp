#include "document/mcodedocument.h"
#include "plugin/mengine.h"
#include "project/mproject.h"

#include "support/askinginterface.h"

#include "kv/archive/archive.h"
#include "kv/code/codedocument.h"
#include "kv/script/luastate.h"
#include "support/kvtest.h"

#include <QLayout>
#include <QSet>
#include <QWidget>

#include <gtest/gtest.h>

// The C linkage has to match the definition, or the name is not found when linking.
extern "C" KV::Engine* createEngine(const QString& folderName);

namespace {

// Sends requests for resources to the source tree, so the tests need no installed copy.
class Resources : public KVTest::AskingInterface
{
public:
    QString resourcePath() const override { return KVTest::sourcePath(); }
};

Resources& ui()
{
    // Built on the first call and kept until the program ends, so every test works with the same
    // object.
    static Resources published;
    return published;
}

MEngine& engine()
{
    // Makes sure the interface exists before the engine is asked for.
    ui();
    return *MEngine::instance(QStringLiteral("mugen"));
}

TEST(Engine, TheEntryPointGivesTheOneEngineUnderItsFirstName)
{
    KV::Engine* first = createEngine(QStringLiteral("mugen"));
    EXPECT_EQ(first, &engine());
    // A second name neither makes another engine nor renames the first, as the unchanged path
    // below confirms.
    EXPECT_EQ(createEngine(QStringLiteral("other")), first);
    EXPECT_EQ(first->enginePath(), QStringLiteral("/engines/mugen"));
    EXPECT_EQ(first->APIVersion(), 0x100);
    EXPECT_STREQ(engine().metaObject()->className(), "MEngine");
}

TEST(Engine, NamedStrings)
{
    // Comment tokens and the program name are asked for with indexes above 0 to show that these
    // give the same answer. Project types and tools depend on the index, and one past the last
    // name gives an empty string instead of failing. The type 5 is cast in because it also has to
    // answer with an empty string.
    const struct
    {
        KV::Engine::StringType type;
        unsigned index;
        const char* text;
    } cases[] = {
        {KV::Engine::CommentToken, 0, ";"},          {KV::Engine::CommentToken, 9, ";"},
        {KV::Engine::EngineName, 0, "Velmora"},       {KV::Engine::ExecutableName, 3, "mugen.exe"},
        {KV::Engine::ProjectFilter, 0, "*.def"},      {KV::Engine::ProjectTypeName, 0, "Character"},
        {KV::Engine::ProjectTypeName, 3, "System screens"},
        {KV::Engine::ProjectTypeName, 6, "Fight HUD & effects"},
        {KV::Engine::ProjectTypeName, 7, ""},         {KV::Engine::StringType(5), 0, ""},
        {KV::Engine::StringType(5), 4, ""},           {KV::Engine::ToolName, 0, "Export to HTML"},
        {KV::Engine::ToolName, 1, ""},                {KV::Engine::ToolIcon, 0, "tool_export_html"},
        {KV::Engine::ToolIcon, 1, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(engine().queryString(c.type, c.index), QString::fromUtf8(c.text)) << c.type << " " << c.index;
}

TEST(Engine, FillsItsOptionsPage)
{
    // The page owns the widgets the engine puts on it and deletes them when it goes out of scope.
    QWidget page;
    engine().registerCustomOptions(&page);
    EXPECT_TRUE(page.layout());
    EXPECT_FALSE(page.findChildren<QWidget*>().isEmpty());
}

TEST(Engine, TablesOfTheProgram)
{
    const QMap<QString, QString> templates = engine().parameterTemplates();
    EXPECT_EQ(templates.size(), 7);
    EXPECT_EQ(templates.value(QStringLiteral("Current char vs KFM AI")), QStringLiteral("%0 kfm -p2.ai 1"));
    EXPECT_EQ(templates.value(QStringLiteral("KFM vs KFM on current motif")), QStringLiteral("kfm kfm -r %0"));
    const QMap<int, QString> filters = engine().singleFileFilters();
    // A QMap gives its keys sorted, so the list can be compared directly. There is no entry for 5.
    EXPECT_EQ(filters.keys(), (QList<int>{0, 1, 2, 3, 4, 6}));
    EXPECT_EQ(filters.value(4), QStringLiteral("*.cns *.st *.*"));
    const KV::EnginePrivate::SearchInfo info = engine().searchInfo();
    EXPECT_EQ(info.customSearches, QStringList{QStringLiteral("Lazy syntax fix")});
    EXPECT_EQ(info.symbolKinds.size(), 4);
    // The patterns form a single string with commas inside, not four list entries.
    EXPECT_EQ(info.filePatterns, QStringList{QStringLiteral("*.def, *.cmd, *.cns, *.st")});
    EXPECT_TRUE(info.exclusionPatterns.isEmpty());
    EXPECT_EQ(engine().toolCount(), 1u);
}

// An archive that lists a fixed set of paths and holds nothing else.
class ListedArchive : public KV::Archive
{
public:
    ListedArchive(const char* name, QStringList paths) : m_name(QString::fromLatin1(name)), m_paths(std::move(paths)) {}

    QString name() const override { return m_name; }
    QString path() const override { return QString(); }
    // Drops the last part of the path: "kfm/kfm.def" gives "kfm", and a name without a slash gives
    // an empty string.
    QString absoluteFilePath(const QString& file) const override { return file.section(QLatin1Char('/'), 0, -2); }
    QString absoluteFileName(const QString& file) const override { return file; }
    // Rebuilds one directory level from the flat paths. The prefix is compared as plain text, so a
    // directory other than the top one must end with a slash. With "kfm/kfm.def", an empty dir
    // gives the directory "kfm" and "kfm/" gives the file "kfm.def".
    QStringList entries(const QString& dir, QStringList, QDir::Filters filters, QDir::SortFlags) const override
    {
        QStringList names;
        for (const QString& p : m_paths) {
            if (!p.startsWith(dir))
                continue;
            const QString rest = p.mid(dir.length());
            const int slash = rest.indexOf(QLatin1Char('/'));
            const QString entry = slash < 0 ? rest : rest.left(slash);
            // A slash in the rest means that the entry is a directory at this level; otherwise it
            // is a file.
            const bool wanted = slash < 0 ? bool(filters & QDir::Files) : bool(filters & QDir::Dirs);
            // Two files in one directory give the same entry twice, which must be listed once.
            if (wanted && !names.contains(entry))
                names << entry;
        }
        return names;
    }
    // No contents can be read, so the choice of the main file has to rest on the names.
    QIODevice* openFile(const QString&, QIODevice::OpenMode) override { return nullptr; }
    bool closeFile(QIODevice*) override { return false; }
    void discardFile(QIODevice*) override {}
    bool removeFile(const QString&) override { return false; }
    bool renameFile(const QString&, const QString&) override { return false; }
    void flush() override {}
    bool isReadOnly() const override { return true; }
    bool isWritable(const QString&) const override { return false; }
    bool fileExists(const QString& file) const override { return m_paths.contains(file); }
    bool directoryExists(const QString&) const override { return false; }

protected:
    void free() override {}

private:
    QString m_name;
    QStringList m_paths;
};

TEST(Engine, TheMainFileOfAnArchive)
{
    const struct
    {
        QStringList paths;
        const char* found;
    } cases[] = {
        {{"kfm/kfm.def", "kfm/kfm.sff"}, "kfm/kfm.def"},
        {{"chars/kfm/kfm.def"}, ""},
        {{"kfm/other.def"}, ""},
        {{"readme.DEF", "kfm/kfm.def"}, "readme.DEF"},
        {{"other.def", "superKFM.def"}, "superKFM.def"},
        {{"a/x.def", "b/KFM.Def"}, "b/KFM.Def"},
        {{}, ""},
    };
    for (const auto& c : cases) {
        ListedArchive archive("kfm", c.paths);
        EXPECT_EQ(engine().fileFromArchive(archive), QString::fromLatin1(c.found)) << c.paths.join(QLatin1Char(' ')).toStdString();
    }
}

TEST(Engine, ScriptsSeeTheProjectTypes)
{
    KV::LuaState lua;
    lua.openLibraries();
    engine().registerScriptClasses(lua);
    const KV::LuaResult read = lua.run("return MUGEN.ProjectType.Character, MUGEN.ProjectType.Motif, MUGEN.ProjectType.Fight");
    ASSERT_TRUE(read.valid) << read.error.toStdString();
    // The numbers are the indexes under which the names of the project types are asked for above.
    EXPECT_EQ(read.values, (QVariantList{0, 3, 6}));
    // Scripts can read these names, but an assignment must end in an error.
    EXPECT_FALSE(lua.run("MUGEN.ProjectType.Stage = 9").valid);
}

TEST(Engine, TheExportToolTellsWhyItCannotRun)
{
    // Drops what earlier tests may have left, since the questions are counted below.
    ui().questions.clear();
    engine().executeTool(0, nullptr);
    // There is no tool 1, so this call must ask nothing: three calls, two questions.
    engine().executeTool(1, nullptr);
    KV::Project* motif = engine().createProject(nullptr, MProject::Motif, MProject::NewEmpty);
    engine().executeTool(0, motif);
    motif->release();
    ASSERT_EQ(ui().questions.size(), 2);
    EXPECT_EQ(ui().questions.at(0).title, QStringLiteral("Export to HTML"));
    EXPECT_EQ(ui().questions.at(0).text, QStringLiteral("No project to export!"));
    EXPECT_EQ(ui().questions.at(0).severity, KV::Interface::Warning);
    EXPECT_EQ(ui().questions.at(1).text, QStringLiteral("This project doesn't support HTML exporting!"));
    // A question with OK alone is an information box in the window.
    EXPECT_EQ(ui().questions.at(1).severity, KV::Interface::Question);
    EXPECT_EQ(ui().questions.at(1).buttons, unsigned(KV::Interface::Ok));
}

// Runs the fix over a text and returns the result. The text is copied out before release(), after
// which the document must not be used.
QString fixed(const QString& text)
{
    ui();
    auto* document = new MCodeDocument(MCodeFile::StateFile);
    document->fromString(text);
    // Index 0 is "Lazy syntax fix", the one entry in the engine's list of custom searches.
    engine().customReplace(0, document);
    const QString out = document->toPlainText();
    document->release();
    return out;
}

TEST(LazySyntaxFix, SpellsOutAbbreviatedTypes)
{
    const struct
    {
        const char* text;
        const char* fixed;
    } cases[] = {
        {"animtype = b", "animtype = Back"},
        {"animtype=b", "animtype = Back"},
        {"AnimType  =  m ;x", "animtype = Medium ;x"},
        {"animtype = back", "animtype = back"},
        {"animtype = BACK", "animtype = BACK"},
        {"animtype = l", "animtype = l"},
        {"animtype = light", "animtype = light"},
        {"animtype = d", "animtype = DiagUp"},
        {"Air.Type = t", "air.type = Trip"},
        {"ground.type = low", "ground.type = low"},
        {"ground.type = h", "ground.type = High"},
        {"ground.type = n, air.type = l", "ground.type = None, air.type = Low"},
        {"animtype = u\nground.type = h\nanimtype = h", "animtype = Up\nground.type = High\nanimtype = Hard"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fixed(QString::fromLatin1(c.text)), QString::fromLatin1(c.fixed)) << c.text;
}

TEST(LazySyntaxFix, IsOneUndoStepAndNothingForOtherTypesOrFiles)
{
    ui();
    auto* document = new MCodeDocument(MCodeFile::StateFile);
    document->fromString(QStringLiteral("animtype = b\nground.type = h\n"));
    const int steps = document->availableUndoSteps();
    // Index 1 names no search, so the text must not change and no undo step may appear.
    engine().customReplace(1, document);
    EXPECT_EQ(document->availableUndoSteps(), steps);
    QList<KV::ProjectFile::SearchResult> results;
    engine().customSearch(1, document, results);
    // A null document is accepted and adds no hits.
    engine().customSearch(0, nullptr, results);
    EXPECT_TRUE(results.isEmpty());
    // The search lists its hits and leaves the text as it is; the replacement is a separate call.
    engine().customSearch(0, document, results);
    ASSERT_EQ(results.size(), 2);
    EXPECT_EQ(results.at(0).line, 0u);
    EXPECT_EQ(results.at(1).line, 1u);
    engine().customReplace(0, document);
    EXPECT_EQ(document->toPlainText(), QStringLiteral("animtype = Back\nground.type = High\n"));
    // One undo brings back both lines, so the two replacements have to be grouped into a single
    // step.
    document->undo();
    EXPECT_EQ(document->toPlainText(), QStringLiteral("animtype = b\nground.type = h\n"));
    document->release();
}

TEST(LazySyntaxFix, HitsMergeInDocumentOrder)
{
    ui();
    auto* document = new MCodeDocument(MCodeFile::StateFile);
    document->fromString(QStringLiteral("ground.type = h\nanimtype = b\nair.type = l\nanimtype = u\n"));
    QList<KV::ProjectFile::SearchResult> results;
    engine().customSearch(0, document, results);
    ASSERT_EQ(results.size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(results.at(i).line, quint32(i));
        // The pointer field carries a plain number, not an address: 1 for the ground.type and
        // air.type lines, 0 for the animtype lines.
        EXPECT_EQ(reinterpret_cast<quint64>(results.at(i).data), quint64(i % 2 == 0 ? 1 : 0));
    }
    document->release();
}

} // namespace
