/*
 * Tests the advanced search from the bottom up: the translation of file patterns, the results
 * model on its own, then whole searches and replacements, and last the form in the window. A
 * SearchRun takes its Options, fills an EResults model with one row per file and one child row per
 * match, and replace() then works on the matches still checked there. Most expected counts are not
 * fixed numbers but are taken from the test content with a plain text count. Replacing changes
 * open files in their documents and closed files on disk, so the tests look at both places.
 */
#include "window/modalanswers.h"
#include "window/testeditor.h"
#include "window/windowtest.h"

#include "search/eadvancedsearch.h"
#include "search/eresults.h"
#include "search/searchrun.h"
#include "shell/eengine.h"

#include "kv/archive/filesystemarchive.h"
#include "kv/code/codedocument.h"
#include "kv/core/regexp.h"
#include "kv/engineapi/engine.h"
#include "kv/media/sprite.h"
#include "kv/media/sprites.h"
#include "kv/project/project.h"
#include "kv/project/projectfile.h"
#include "support/kvtest.h"
#include "support/ordinaryuser.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>

#include <tuple>

namespace {

// A file of text lines for the results model, read from nothing.
class LineFile : public KV::ProjectFile
{
public:
    // The model gets its matches from the test directly, so searching and replacing here do
    // nothing.
    bool isEmpty() const override { return false; }
    QList<SearchResult> search(const KV::RegExp&, unsigned) const override { return {}; }
    void replace(const QList<SearchResult>&, const QString&) override {}
    // The tests create these files with new and give them up with release(), not with delete.
    void deleteThis() override { delete this; }
    KV::Messages* fileMessages() const override { return nullptr; }
};

// Lines count from 0 here, while the model shows them from 1.
KV::ProjectFile::SearchResult match(quint32 line, qint32 start, qint32 length, const QString& text)
{
    KV::ProjectFile::SearchResult result;
    result.line = line;
    result.start = start;
    result.length = length;
    result.text = text;
    return result;
}

TEST(AdvancedSearchPatterns, WildcardListsBecomeAnchoredExpressions)
{
    // Patterns may be separated by commas or blanks, and letter case does not count. Each covers
    // the whole path: "*.def" matches because its star takes in the folders too, while "x?.def"
    // has nothing to match "/a/" and fails for "/a/xy.def".
    const struct
    {
        const char* pattern;
        const char* path;
        bool matches;
    } cases[] = {
        {"*.def, *.cmd, *.cns, *.st", "/a/KFM.DEF", true},   {"*.def, *.cmd, *.cns, *.st", "/a/x.st", true},
        {"*.def, *.cmd, *.cns, *.st", "/a/x.define", false}, {"*.def, *.cmd, *.cns, *.st", "/a/x.cns.bak", false},
        {"", "/a/x.def", false},                             {"*", "/a/x.def", true},
        {"*.def *.sff *.air", "/a/x.air", true},             {"x?.def", "/a/xy.def", false},
    };
    for (const auto& c : cases) {
        const QRegularExpression expression(SearchRun::filePatternToRegExp(QLatin1String(c.pattern)),
                                            QRegularExpression::CaseInsensitiveOption);
        EXPECT_EQ(expression.match(QLatin1String(c.path)).hasMatch(), c.matches) << c.pattern << " " << c.path;
    }
    // An empty list becomes an expression that fits no real path, not one that fits all of them.
    EXPECT_EQ(SearchRun::filePatternToRegExp(QString()), QStringLiteral("^:$"));
}

TEST(SearchResults, RowsChecksAndText)
{
    EResults model;
    auto* file = new LineFile;
    // The first match has length 0, the second marks one character: position 2 of "a < b & c" is
    // the "<". The same file object stands under three names, so rows follow the calls of
    // addFile() and not the object.
    model.addFile(QStringLiteral("a<b>.cns"), file,
                  {match(0, 0, 0, QStringLiteral("x")), match(4, 2, 1, QStringLiteral("a < b & c"))});
    model.addFile(QStringLiteral("second"), file, {match(1, 0, 1, QStringLiteral("y"))});
    model.addFile(QStringLiteral("third"), file, {match(1, 0, 1, QStringLiteral("z"))});
    ASSERT_EQ(model.rowCount(), 3);
    const QModelIndex first = model.index(0, 0);
    EXPECT_EQ(model.index(2, 0).data().toString(), QStringLiteral("<b>third (1)</b>"));
    EXPECT_EQ(first.data().toString(), QStringLiteral("<b>a&lt;b&gt;.cns (2)</b>"));
    const QString start = model.index(0, 0, first).data().toString();
    EXPECT_TRUE(start.contains(QStringLiteral("<p><b style=\"color: black; background: #FFFF80;\"></b>x</p>"))) << qPrintable(start);
    const QString line = model.index(1, 0, first).data().toString();
    EXPECT_TRUE(line.contains(QStringLiteral("<b>5</b>")));
    // Start and length refer to the raw text, so it is cut into pieces before each piece is
    // escaped. Escaped first, position 2 would be the "&" of "&lt;" and the mark would split it.
    EXPECT_TRUE(line.contains(QStringLiteral("a <b style=\"color: black; background: #FFFF80;\">&lt;</b> b &amp; c")))
        << qPrintable(line);
    EXPECT_EQ(model.parent(model.index(1, 0, first)), first);

    EXPECT_FALSE(first.data(Qt::CheckStateRole).isValid()) << "not checkable while searching";
    EXPECT_FALSE(model.flags(first) & Qt::ItemIsUserCheckable);
    model.setCheckable(true);
    // Once the model is checkable, matches start out checked.
    EXPECT_EQ(first.data(Qt::CheckStateRole).toInt(), Qt::Checked);
    model.setData(model.index(1, 0, first), Qt::Unchecked, Qt::CheckStateRole);
    // One unchecked match is enough to show the file as unchecked; its other match stays checked
    // and would still be replaced.
    EXPECT_EQ(first.data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_EQ(model.entries().at(0).checkedResults().size(), 1);
    model.setData(first, Qt::Checked, Qt::CheckStateRole);
    EXPECT_EQ(model.entries().at(0).checkedResults().size(), 2);
    model.setData(first, Qt::Unchecked, Qt::CheckStateRole);
    EXPECT_EQ(model.entries().at(0).checkedResults().size(), 0) << "unchecking a file unchecks its matches";
    // Counts the matches of the three files, 2 + 1 + 1, whether checked or not.
    EXPECT_EQ(matchCount(model.entries()), 4);
    model.clear();
    EXPECT_EQ(model.rowCount(), 0);
    file->release();
}

TEST(SearchResults, ManyMatchesKeepTheirOwnRows)
{
    EResults model;
    auto* file = new LineFile;
    QList<KV::ProjectFile::SearchResult> many;
    // More rows than a signed 16-bit number holds: its highest is 32767. A model that packed file
    // and row into too few bits would return wrong parents from there on.
    for (int i = 0; i < 40000; ++i)
        many << match(quint32(i), 0, 1, QStringLiteral("m"));
    model.addFile(QStringLiteral("big"), file, many);
    model.addFile(QStringLiteral("next"), file, {match(0, 0, 1, QStringLiteral("n"))});
    const QModelIndex big = model.index(0, 0);
    ASSERT_EQ(model.rowCount(big), 40000);
    const QModelIndex last = model.index(39999, 0, big);
    EXPECT_EQ(model.parent(last), big);
    EXPECT_TRUE(last.data().toString().contains(QStringLiteral("<b>40000</b>")));
    // The first row past the signed 16-bit range still belongs to the first file.
    EXPECT_EQ(model.index(32768, 0, big).parent().row(), 0);
    EXPECT_EQ(model.rowCount(model.index(1, 0)), 1);
    file->release();
}

// A search run of its own over the window's projects.
class AdvancedSearchTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // The run refers to the window, so it is made after the window and, in TearDown(),
        // destroyed before it.
        m_run = std::make_unique<SearchRun>(*window);
    }

    void TearDown() override
    {
        m_run.reset();
        WindowTest::TearDown();
    }

    SearchRun& run() const { return *m_run; }

    // A search by text; the files pass the engine's first file pattern unless told otherwise.
    SearchRun::Options options(SearchRun::Scope scope, const QString& text, const QString& pattern = QString()) const
    {
        SearchRun::Options chosen;
        chosen.scope = scope;
        chosen.text = text;
        // An empty pattern argument means the engine's first pattern, so these options cannot pass
        // on an empty one unless the engine has none; a test wanting all files says "*".
        chosen.filePattern = pattern.isEmpty() ? mugen()->engine()->searchInfo().filePatterns.value(0) : pattern;
        return chosen;
    }

    // The matches a search finds.
    int find(const SearchRun::Options& chosen)
    {
        // For searches that do run: one that finds nothing still returns true, while one refused
        // for its empty text returns false and fails here. The results stay in run() until the
        // next search.
        EXPECT_TRUE(run().search(chosen, false, nullptr));
        return matchCount(run().results().entries());
    }

    // The reference count: occurrences in the raw files, without regard to letter case, as the
    // search counts by default. The names are relative to the test content.
    int expected(const QStringList& files, const QString& text)
    {
        int count = 0;
        for (const QString& file : files)
            count += QString::fromLatin1(KVTest::readFile(content(file))).count(text, Qt::CaseInsensitive);
        return count;
    }

    std::unique_ptr<SearchRun> m_run;
};

TEST_F(AdvancedSearchTest, CountsMatchesOverTheOpenProjects)
{
    ASSERT_TRUE(openRyuu());
    // Opened last, so the stage is the current project in the checks below.
    window->openProject(content(QStringLiteral("stages/pacman.def")));
    EXPECT_FALSE(run().search(options(SearchRun::AllProjects, QString()), false, nullptr))
        << "an empty text searches nothing";
    EXPECT_EQ(run().results().rowCount(), 0);
    EXPECT_EQ(find(options(SearchRun::AllProjects, QStringLiteral("statedef"), QStringLiteral("*"))),
              expected({QStringLiteral("chars/ryuu/ryuu.def"), QStringLiteral("chars/ryuu/ryuu.cmd"),
                        QStringLiteral("chars/ryuu/ryuu.cns"), QStringLiteral("chars/ryuu/ryuu.air"),
                        QStringLiteral("chars/ryuu/common1.cns"), QStringLiteral("stages/pacman.def")},
                       QStringLiteral("statedef")));
    EXPECT_FALSE(run().results().isCheckable()) << "nothing to replace";
    EXPECT_EQ(find(options(SearchRun::CurrentProject, QStringLiteral("no such text"))), 0);
    EXPECT_EQ(find(options(SearchRun::CurrentProject, QStringLiteral("[BG"))),
              expected({QStringLiteral("stages/pacman.def")}, QStringLiteral("[BG")))
        << "the current project is the stage, its definition searched once whatever views it has";
    EXPECT_EQ(run().results().rowCount(), 1);
    EXPECT_EQ(find(options(SearchRun::CurrentProject, QStringLiteral("[BG"), QStringLiteral("*.sff"))), 0)
        << "only the files of the pattern";

    // How the text is read: letter case, whole words, a regular expression. The stage's
    // definition stands for several of its files; read from the folder it is one.
    const QString stage = QString::fromLatin1(KVTest::readFile(content(QStringLiteral("stages/pacman.def"))));
    // The word "bgde" is only the beginning of "bgdef", so as a whole word it has no match. The
    // dot in "start." is a plain dot in one row and any character in the next.
    const struct
    {
        const char* text;
        bool caseSensitive;
        bool wholeWords;
        bool regularExpression;
        int matches;
    } cases[] = {
        {"[bg", false, false, false, stage.count(QStringLiteral("[bg"), Qt::CaseInsensitive)},
        {"[bg", true, false, false, stage.count(QStringLiteral("[bg"))},
        {"bgde", false, true, false, 0},
        {"bgdef", false, true, false, 1},
        {"start.", false, false, false, stage.count(QStringLiteral("start."))},
        {"start.", false, false, true, stage.count(QRegularExpression(QStringLiteral("start.")))},
    };
    for (const auto& row : cases) {
        SearchRun::Options chosen = options(SearchRun::FileSystem, QLatin1String(row.text), QStringLiteral("*.def"));
        chosen.folder = content(QStringLiteral("stages"));
        chosen.caseSensitive = row.caseSensitive;
        chosen.wholeWords = row.wholeWords;
        chosen.regularExpression = row.regularExpression;
        EXPECT_EQ(find(chosen), row.matches)
            << row.text << (row.caseSensitive ? " case" : "") << (row.wholeWords ? " words" : "")
            << (row.regularExpression ? " expression" : "");
    }
}

TEST_F(AdvancedSearchTest, ProjectScopesSearchTheProjectsFilesWhateverTheirSuffix)
{
    // A character whose command and state files carry a ".txt" name, as community ones do.
    const QString folder = m_folder.filePath(QStringLiteral("chars/elena/"));
    QDir().mkpath(folder);
    // The text "spinning" stands once in the command file and once in the state file, and not in
    // the definition. The definition names the other two, which is how the program knows their
    // kinds.
    const std::pair<const char*, const char*> files[] = {
        {"elena.def", "[Info]\nname = \"Elena\"\n\n[Files]\ncmd = ElenaCmd.txt\ncns = ElenaCns.txt\n"},
        {"ElenaCmd.txt", "[Command]\nname = \"spinning\"\ncommand = ~D, DF, F, x\n"},
        {"ElenaCns.txt", "[Statedef 200]\ntype = S\n; spinning kick\n"},
    };
    for (const auto& [name, text] : files) {
        QFile file(folder + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(text) > 0);
    }
    window->openProject(folder + QStringLiteral("elena.def"));
    ASSERT_TRUE(window->currentProject());
    // A pattern fits a project's file by its kind as well as by its name: "*.cmd" finds
    // ElenaCmd.txt alone, "*.txt" finds both. The "*.def" row shows that the definition does not
    // bring in the files it names.
    const struct
    {
        const char* pattern;
        int matches;
    } cases[] = {
        {"", 2},  // the engine's own patterns
        {"*.cmd", 1},
        {"*.cns", 1},
        {"*.def", 0},
        {"*.txt", 2},
    };
    for (const auto& row : cases) {
        // With a single project open both scopes have to give the same counts.
        for (SearchRun::Scope scope : {SearchRun::CurrentProject, SearchRun::AllProjects})
            EXPECT_EQ(find(options(scope, QStringLiteral("spinning"), QLatin1String(row.pattern))), row.matches)
                << row.pattern;
    }
    SearchRun::Options excluded = options(SearchRun::CurrentProject, QStringLiteral("spinning"));
    excluded.exclusionPattern = QStringLiteral("*Cmd.txt");
    EXPECT_EQ(find(excluded), 1) << "the exclusion pattern reads the file's own name";
}

TEST_F(AdvancedSearchTest, FindsAndReplacesInProjectFilesNoEditorHolds)
{
    KV::Project* project = openRyuu();
    ASSERT_TRUE(project);
    TestEditor* commands = addEditor("commands", 6);
    window->switchEditor(commands);
    // Closing the command file's tab leaves it only named by the definition.
    ModalAnswers answers;
    // Calls the window's slot by name, as closing the first file tab would. The line after it
    // makes sure that the project no longer holds the file.
    QMetaObject::invokeMethod(window.get(), "fileTabClosed", Q_ARG(int, 0));
    ASSERT_FALSE(member(project, QStringLiteral("ryuu.cmd")));
    ASSERT_TRUE(run().search(options(SearchRun::CurrentProject, QStringLiteral("command = "), QStringLiteral("*.cmd")),
                             true, nullptr));
    EXPECT_TRUE(run().results().isCheckable());
    const int count = expected({QStringLiteral("chars/ryuu/ryuu.cmd")}, QStringLiteral("command = "));
    // With no match at all, the comparisons below would hold without showing anything.
    ASSERT_GT(count, 0);
    EXPECT_EQ(matchCount(run().results().entries()), count);
    // Two blanks instead of one, so the replaced text no longer contains the text searched for.
    run().replace(QStringLiteral("command  = "));
    EXPECT_EQ(expected({QStringLiteral("chars/ryuu/ryuu.cmd")}, QStringLiteral("command = ")), 0)
        << "written back on disk";
    // Files whose replacement has succeeded leave the results.
    EXPECT_EQ(run().results().rowCount(), 0);
    EXPECT_TRUE(answers.titles.isEmpty()) << answers.titles.join(QLatin1Char('|')).toStdString();
}

TEST_F(AdvancedSearchTest, ReplacesCheckedMatchesOfOpenFilesInTheirDocuments)
{
    KV::Project* project = openRyuu();
    ASSERT_TRUE(project);
    // Read before the replacement, to show at the end that the file on disk was not touched.
    const QByteArray onDisk = KVTest::readFile(content(QStringLiteral("chars/ryuu/ryuu.cns")));
    ASSERT_TRUE(run().search(options(SearchRun::CurrentProject, QStringLiteral("[Statedef"), QStringLiteral("*ryuu.cns")),
                             true, nullptr));
    ASSERT_EQ(run().results().rowCount(), 1);
    const int found = matchCount(run().results().entries());
    // At least two matches are needed to tell the checked one from those left alone.
    ASSERT_GT(found, 1);
    // Only the first match stays checked.
    const QModelIndex file = run().results().index(0, 0);
    // Unchecking the file unchecks its matches; the first one is then checked again.
    run().results().setData(file, Qt::Unchecked, Qt::CheckStateRole);
    run().results().setData(run().results().index(0, 0, file), Qt::Checked, Qt::CheckStateRole);
    // The program gets a backslash and a "t" here, and has to turn them into a tab itself.
    run().replace(QStringLiteral("[State\\tdef"));
    EXPECT_EQ(run().results().rowCount(), 0);
    KV::ProjectFile* states = member(project, QStringLiteral("ryuu.cns"));
    EXPECT_EQ(states->search(KV::RegExp(QStringLiteral("\\[State\tdef")), 8).size(), 1) << "\\t stands for a tab";
    // The matches that were not checked are still there: one fewer than were found.
    EXPECT_EQ(states->search(KV::RegExp(QStringLiteral("\\[Statedef"), QRegularExpression::CaseInsensitiveOption), 8)
                  .size(),
              found - 1);
    EXPECT_TRUE(states->isModified());
    EXPECT_EQ(KVTest::readFile(content(QStringLiteral("chars/ryuu/ryuu.cns"))), onDisk) << "left unsaved";
}

TEST_F(AdvancedSearchTest, ReplacesEachMatchOfAStageOnceWhateverItsViews)
{
    window->openProject(content(QStringLiteral("stages/pacman.def")));
    KV::Project* stage = window->currentProject();
    ASSERT_TRUE(stage);
    auto* document = dynamic_cast<KV::CodeDocument*>(stage->mainFile());
    ASSERT_TRUE(document);
    QString text = document->toPlainText();
    ASSERT_TRUE(run().search(options(SearchRun::CurrentProject, QStringLiteral("[BG")), true, nullptr));
    // One row although the stage has several views: they share a single definition file.
    ASSERT_EQ(run().results().rowCount(), 1);
    // A replacement of another length shifts what follows: a match applied twice would eat
    // or repeat characters.
    run().replace(QStringLiteral("[Background "));
    // The expected text comes from the copy taken before the replacement. "[BG" has 3 characters
    // and "[Background " has 12, so each replacement moves what follows by 9; a match applied a
    // second time would hit the wrong place.
    EXPECT_EQ(document->toPlainText(), text.replace(QStringLiteral("[BG"), QStringLiteral("[Background "), Qt::CaseInsensitive));
}

TEST_F(AdvancedSearchTest, SearchesAFolderAndReportsWhatCannotBeWritten)
{
    const QString locked = content(QStringLiteral("data/common1.cns"));
    SearchRun::Options chosen = options(SearchRun::FileSystem, QStringLiteral("[Statedef"), QStringLiteral("*.cns"));
    chosen.folder = m_folder.path();
    ASSERT_TRUE(run().search(chosen, true, nullptr));
    ASSERT_EQ(run().results().rowCount(), 3);
    // Locked only after the search, so the file has its results and only writing it back can fail.
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::ReadOwner));
    {
        // Root may write a read-only file whatever its mode, so the refusal shows only for an
        // ordinary user.
        const KVTest::OrdinaryUser user(m_folder.path());
        ASSERT_TRUE(user.held()) << user.failure();
        ModalAnswers answers;
        run().replace(QStringLiteral("[StateDef"));
        // A single message box, titled "Replace", reports the failure.
        EXPECT_EQ(answers.titles, QStringList{QStringLiteral("Replace")});
    }
    // contains() minds letter case here, which is the only difference between the old text and the
    // new one.
    EXPECT_FALSE(KVTest::readFile(content(QStringLiteral("chars/ryuu/ryuu.cns"))).contains("[Statedef"));
    EXPECT_EQ(run().unwritten(), QStringList{locked});
    ASSERT_EQ(run().results().rowCount(), 1) << "the file that failed keeps its results";
    EXPECT_EQ(run().results().entries().at(0).name, locked);
    EXPECT_TRUE(KVTest::readFile(locked).contains("[Statedef"));
}

// A folder search lists sprite and sound archives (SFF 1.01 and 2.00) without their pixels
// and samples: it finds what a whole read finds, and a replacement still keeps every pixel.
TEST_F(AdvancedSearchTest, AFolderSearchOfArchivesFindsWhatAWholeReadFindsAndItsReplacementKeepsThePixels)
{
    const QString folder = content(QStringLiteral("chars"));
    ASSERT_TRUE(QDir(folder).mkpath(QStringLiteral("raptor")));
    for (const QString& name : {QStringLiteral("raptor.sff"), QStringLiteral("raptor.snd")})
        ASSERT_TRUE(QFile::copy(KVTest::fixturePath(QStringLiteral("chars/raptor/") + name),
                                QDir(folder).filePath(QStringLiteral("raptor/") + name)));
    KV::Engine* engine = mugen()->engine();
    // Reads a file in full through the engine, its type found by the suffix, for example ".sff".
    // The caller gets the object and has to release it; a failed read is reported here, but the
    // object is returned even then.
    auto wholeRead = [engine](const QString& path) {
        KV::ProjectFile* file =
            engine->createFile(EEngine::findFileType(engine, QLatin1Char('.') + QFileInfo(path).suffix()), nullptr);
        EXPECT_TRUE(file && file->fromFile(*KV::FileSystemArchive::instance(), path, 0, nullptr)) << path.toStdString();
        return file;
    };
    // Fits lines that are a pair of numbers and nothing else, the first from 0 to 4 and the second
    // of one digit, such as "0,3".
    SearchRun::Options chosen = options(SearchRun::FileSystem, QStringLiteral("^[0-4],\\d$"), QStringLiteral("*.sff *.snd"));
    chosen.regularExpression = true;
    chosen.folder = folder;
    ASSERT_TRUE(run().search(chosen, true, nullptr));
    const QList<EFileResults> entries = run().results().entries();
    ASSERT_EQ(entries.size(), 4) << "the sprites and the sounds of both characters";
    // Without the multiline option "^" and "$" would fit only the ends of the whole text and not
    // those of each line.
    const KV::RegExp numbers(QRegularExpression(QStringLiteral("^[0-4],\\d$"), QRegularExpression::MultilineOption));
    for (const EFileResults& entry : entries) {
        KV::ProjectFile* whole = wholeRead(entry.name);
        ASSERT_TRUE(whole);
        const QList<KV::ProjectFile::SearchResult> found = whole->search(numbers, 8);
        ASSERT_EQ(entry.results.size(), found.size()) << entry.name.toStdString();
        for (int i = 0; i < found.size(); ++i)
            EXPECT_EQ(std::make_tuple(entry.results[i].line, entry.results[i].start, entry.results[i].text),
                      std::make_tuple(found[i].line, found[i].start, found[i].text));
        whole->release();
    }

    const QString sprites = QDir(folder).filePath(QStringLiteral("ryuu/ryuu.sff"));
    // Read before the replacement, so that its pixels can be compared with those in the rewritten
    // file.
    auto* before = dynamic_cast<KV::Sprites*>(wholeRead(sprites));
    ASSERT_TRUE(before);
    chosen.text = QStringLiteral("^0,0$");
    // Narrows the search to this one archive, whatever folder it lies in.
    chosen.filePattern = QStringLiteral("*/ryuu.sff");
    ASSERT_TRUE(run().search(chosen, true, nullptr));
    ASSERT_EQ(matchCount(run().results().entries()), 1);
    // A match's line is the row of its sprite in the archive, so it serves as an index after the
    // replacement.
    const quint32 row = run().results().entries().at(0).results.at(0).line;
    run().replace(QStringLiteral("0,77"));
    // Read anew from disk: had the search's file, listed without its pixels, been written back as
    // it was, the images would be missing here.
    auto* after = dynamic_cast<KV::Sprites*>(wholeRead(sprites));
    ASSERT_TRUE(after);
    ASSERT_EQ(after->count(), before->count());
    EXPECT_EQ(after->itemAt(int(row))->property(QStringLiteral("Identifier")).toString(), QStringLiteral("0,77"));
    for (unsigned i = 0; i < before->count(); ++i)
        EXPECT_EQ(after->at(i)->image(), before->at(i)->image()) << "sprite " << i;
    before->release();
    after->release();
}

TEST_F(AdvancedSearchTest, EngineFixesWriteClosedFilesBack)
{
    ASSERT_TRUE(openRyuu());
    QDir().mkpath(content(QStringLiteral("lazy")));
    // Holds an abbreviated "animtype = m", which the engine's own search writes out as "Medium".
    const QByteArray lazy = "[Statedef 200]\n\n[State 200, 1]\ntype = HitDef\ntrigger1 = 1\nanimtype = m\n";
    for (const char* name : {"lazy/one.cns", "lazy/two.cns"}) {
        QFile file(content(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(lazy);
    }
    const QString locked = content(QStringLiteral("lazy/two.cns"));
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::ReadOwner));
    ASSERT_FALSE(mugen()->engine()->searchInfo().customSearches.isEmpty()) << "the engine has search types of its own";
    SearchRun::Options chosen = options(SearchRun::FileSystem, QString(), QStringLiteral("*.cns"));
    // A search type other than the text search; the check above makes sure that the engine offers
    // one.
    chosen.type = 1;
    chosen.folder = content(QStringLiteral("lazy"));
    {
        const KVTest::OrdinaryUser user(m_folder.path());
        ASSERT_TRUE(user.held()) << user.failure();
        ModalAnswers answers;
        // This kind of search writes its fixes back while it runs, without a call of replace().
        // That is why the ordinary user and the expected message box surround the search itself.
        EXPECT_TRUE(run().search(chosen, true, nullptr)) << "a search type needs no text";
        EXPECT_EQ(answers.titles, QStringList{QStringLiteral("Replace")});
    }
    EXPECT_TRUE(KVTest::readFile(content(QStringLiteral("lazy/one.cns"))).contains("animtype = Medium"))
        << "the fixed copy is written back";
    // The file that could not be written is named and stays as it was, while the other one is
    // fixed all the same.
    EXPECT_EQ(run().unwritten(), QStringList{locked});
    EXPECT_TRUE(KVTest::readFile(locked).contains("animtype = m\n"));
}

TEST_F(AdvancedSearchTest, ScopesWithoutAFileEditorSearchNothing)
{
    ASSERT_TRUE(openRyuu());
    // The engine's own editors are there too: none of them is current.
    window->switchEditor(nullptr);
    for (SearchRun::Scope scope : {SearchRun::CurrentFile, SearchRun::OpenedFiles}) {
        EXPECT_EQ(find(options(scope, QStringLiteral("statedef"))), 0) << scope;
        EXPECT_EQ(run().results().rowCount(), 0) << scope;
    }
    TestEditor* states = addEditor("states", 4);
    window->switchEditor(states);
    // The count is not compared, only the number of rows: the current file makes exactly one.
    find(options(SearchRun::CurrentFile, QStringLiteral("statedef")));
    EXPECT_EQ(run().results().rowCount(), 1);
    find(options(SearchRun::OpenedFiles, QStringLiteral("statedef")));
    // Counts files and not matches: the comparison adds 1 for each file with at least one, just as
    // the results have one row per file.
    int holding = 0;
    for (const char* file : {"ryuu.def", "ryuu.cmd", "ryuu.cns", "ryuu.air", "common1.cns"})
        holding += expected({QStringLiteral("chars/ryuu/") + QLatin1String(file)}, QStringLiteral("statedef")) > 0;
    EXPECT_EQ(run().results().rowCount(), holding) << "every file of the project, no pattern";
}

TEST_F(AdvancedSearchTest, TheFormSearchesWhatItShows)
{
    ASSERT_TRUE(openRyuu());
    EAdvancedSearch* form = window->advancedSearch();
    form->searchClicked();
    EXPECT_EQ(form->results().rowCount(), 0) << "an empty text searches nothing";
    // The scope's enumeration value serves as the row in the list, so the two orders have to
    // agree.
    form->scopeList()->setCurrentIndex(SearchRun::AllProjects);
    form->searchText()->setText(QStringLiteral("statedef"));
    form->filePatterns()->setCurrentText(QStringLiteral("*.cns"));
    form->searchClicked();
    // The form keeps results of its own, apart from those of run(), so the same search can be made
    // both ways and compared.
    const int found = matchCount(form->results().entries());
    EXPECT_EQ(found, find(options(SearchRun::AllProjects, QStringLiteral("statedef"), QStringLiteral("*.cns"))));
    EXPECT_EQ(form->countLabel()->text(), QStringLiteral("%1 matches found.").arg(found));

    form->scopeList()->setCurrentIndex(SearchRun::FileSystem);
    // A folder search takes its place from this field, so it is set along with the scope.
    form->directory()->setText(content(QStringLiteral("stages")));
    form->searchText()->setText(QStringLiteral("[BG"));
    form->filePatterns()->setCurrentText(QStringLiteral("*"));
    form->searchClicked();
    SearchRun::Options folder = options(SearchRun::FileSystem, QStringLiteral("[BG"), QStringLiteral("*"));
    folder.folder = content(QStringLiteral("stages"));
    EXPECT_EQ(matchCount(form->results().entries()), find(folder));
    // Rules out that the two searches agree only because neither finds anything.
    EXPECT_GT(matchCount(form->results().entries()), 0);

    form->searchText()->setText(QStringLiteral("no such text"));
    form->searchClicked();
    // No matches have a wording of their own instead of a count of 0.
    EXPECT_EQ(form->countLabel()->text(), QStringLiteral("No matches found."));
}

} // namespace
