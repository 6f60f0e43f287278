/*
 * Loads engine plugins from folders and checks which ones are kept, what they answer and how their
 * file types and patterns are matched. A set of engines is built from a folder path, and its
 * entries are looked up by subfolder name. One folder of small test engines covers versions and
 * missing libraries, while the staged "mugen" plugin covers real queries. The last test uses no
 * plugin and watches the signals of a stub editor.
 */
#include "shell/eengine.h"

#include "kv/editor/editor.h"
#include "kv/engineapi/engine.h"
#include "support/kvtest.h"

#include <QAction>
#include <QDir>
#include <QSignalSpy>

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Asks whether a library is already in the process without loading it, which is what RTLD_NOLOAD
// does. A successful call still adds a reference, so the handle is closed again; otherwise the
// check itself would keep the library loaded.
bool libraryLoaded(const QString& path)
{
    void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

TEST(Engines, LoadsTheCurrentVersionAndUnloadsOthers)
{
    const QString folder = QStringLiteral(SHELL_TEST_ENGINES);
    // A subfolder without a library must be passed over, which the exact key list below confirms.
    QDir(folder).mkpath(QStringLiteral("nolib"));
    Engines engines(folder);
    EXPECT_EQ(engines.keys(), QStringList{QStringLiteral("good")});
    ASSERT_TRUE(engines.value(QStringLiteral("good"))->engine());
    EXPECT_EQ(engines.value(QStringLiteral("good"))->name(), QStringLiteral("good"));
    EXPECT_EQ(engines.value(QStringLiteral("good"))->engine()->APIVersion(), EEngine::apiVersion);
    EXPECT_TRUE(libraryLoaded(Engines::libraryPath(folder, QStringLiteral("good"))));
    // Being absent from the key list is not enough: a library of another version must also be gone
    // from the process.
    EXPECT_FALSE(libraryLoaded(Engines::libraryPath(folder, QStringLiteral("old"))));
}

TEST(Engines, LoadsTheStagedEnginePlugin)
{
    Engines engines(KVTest::stagePath(QStringLiteral("Resources/engines")));
    EEngine* mugen = engines.value(QStringLiteral("mugen"));
    // The entry and the engine inside it are checked one after the other, since the queries below
    // go through both pointers.
    ASSERT_TRUE(mugen);
    ASSERT_TRUE(mugen->engine());
    EXPECT_EQ(mugen->engine()->queryString(KV::Engine::EngineName, 0), QStringLiteral("Velmora"));
    EXPECT_EQ(mugen->engine()->queryString(KV::Engine::ProjectFilter, 0), QStringLiteral("*.def"));
    EXPECT_TRUE(EEngine::matchesPatterns(mugen->engine()->queryString(KV::Engine::ProjectFilter, 0),
                                         QStringLiteral("/chars/kfm/KFM.DEF")));
}

TEST(Engines, FileTypesFollowEachPatternsOwnSuffix)
{
    Engines engines(KVTest::stagePath(QStringLiteral("Resources/engines")));
    EEngine* mugen = engines.value(QStringLiteral("mugen"));
    ASSERT_TRUE(mugen && mugen->engine());
    // Suffixes are compared whole and without regard to case: ".AIR" gives 3 like ".air", but the
    // shortened ".ai" and ".de" give -1, as does an empty suffix. Two suffixes can share a type,
    // as ".cns" and ".st" do with 4.
    const struct
    {
        const char* suffix;
        int type;
    } cases[] = {{".def", 0}, {".sff", 1}, {".snd", 2}, {".air", 3}, {".AIR", 3}, {".cns", 4},
                 {".st", 4},  {".cmd", 6}, {".de", -1}, {".ai", -1}, {".xyz", -1}, {"", -1}};
    for (const auto& c : cases)
        EXPECT_EQ(EEngine::findFileType(mugen->engine(), QLatin1String(c.suffix)), c.type) << c.suffix;
}

TEST(Engines, MissingFolderGivesNoEngines)
{
    Engines engines(QStringLiteral(SHELL_TEST_ENGINES "/absent"));
    EXPECT_TRUE(engines.isEmpty());
}

TEST(Engines, ProjectPatternsMatchWholeWildcards)
{
    // Patterns are separated by blanks, and one match is enough. Case is ignored, an empty list
    // matches nothing, and a suffix on a folder does not count: "/a.def/x.air" fails against
    // "*.def".
    const struct
    {
        const char* patterns;
        const char* path;
        bool matches;
    } cases[] = {
        {"*.def", "/a/kfm.def", true},   {"*.def", "/a/KFM.DEF", true},  {"*.def", "/a/x.de", false},
        {"*.def", "/a/noext", false},    {"*.def", "/a/x.ef", false},    {"*.sff *.def", "/a/x.def", true},
        {"*.def", "/a.def/x.air", false}, {"", "/a/x.def", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EEngine::matchesPatterns(QString::fromLatin1(c.patterns), QString::fromLatin1(c.path)), c.matches)
            << c.patterns << " " << c.path;
}

} // namespace

namespace {

// The smallest editor that can be built: its action is real, and the remaining overrides return
// fixed values or do nothing.
class SwitchedEditor : public KV::Editor
{
public:
    QAction* action() const override { return switchAction.get(); }
    const char* name() const override { return "definitions"; }
    unsigned areas() const override { return 0; }
    void release() override {}
    void retranslate() override {}
    QList<KV::ProjectFile::SearchResult> find(const KV::RegExp&, unsigned) override { return {}; }
    void replace(const QList<KV::ProjectFile::SearchResult>&, const QString&) override {}

    // Owned by the editor. A new action starts out visible, which is the state the first call in
    // the test below relies on.
    std::unique_ptr<QAction> switchAction = std::make_unique<QAction>();
};

TEST(Engines, EditorVisibilityTellsTheEditorOnlyOfChanges)
{
    SwitchedEditor editor;
    QSignalSpy visible(&editor, &KV::Editor::visible);
    QSignalSpy writable(&editor, &KV::Editor::writable);
    // The action is visible already, so nothing changes and no signal may be sent.
    EEngine::editorVisibility(&editor, true);
    EXPECT_TRUE(visible.isEmpty());
    EEngine::editorVisibility(&editor, false);
    EXPECT_FALSE(editor.action()->isVisible());
    ASSERT_EQ(visible.size(), 1);
    EXPECT_FALSE(visible.first().first().toBool());
    // Hiding sends both signals once. Showing again sends only the visible one, which is why this
    // count stays at 1 while the other rises to 2.
    ASSERT_EQ(writable.size(), 1);
    EEngine::editorVisibility(&editor, true);
    EXPECT_EQ(visible.size(), 2);
    EXPECT_EQ(writable.size(), 1);
}

} // namespace
