#include "window/modalanswers.h"
#include "window/testeditor.h"
#include "window/windowtest.h"

#include "search/eadvancedsearch.h"
#include "search/eresults.h"
#include "search/htmldelegate.h"

#include "kv/core/regexp.h"
#include "kv/project/project.h"
#include "kv/project/projectfile.h"
#include "support/kvtest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QTreeView>

namespace {

// A file of text lines for the results model, read from nothing.
class LineFile : public KV::ProjectFile
{
public:
    bool isEmpty() const override { return false; }
    QList<SearchResult> search(const KV::RegExp&, unsigned) const override { return {}; }
    void replace(const QList<SearchResult>&, const QString&) override {}
    void deleteThis() override { delete this; }
    KV::Messages* fileMessages() const override { return nullptr; }
};

KV::ProjectFile::SearchResult match(quint32 line, qint32 start, qint32 length, const QString& text)
{
    KV::ProjectFile::SearchResult result;
    result.line = line;
    result.start = start;
    result.length = length;
    result.text = text;
    return result;
}

// Keeps a file from being written, even by root, while it lives; `held` is false where
// the file system does not allow it.
class ImmutableFile
{
public:
    explicit ImmutableFile(const QString& path)
        : m_path(path), held(QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), path}) == 0)
    {
    }
    ~ImmutableFile()
    {
        if (held)
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), m_path});
    }

private:
    QString m_path;

public:
    const bool held;
};

TEST(AdvancedSearchPatterns, WildcardListsBecomeAnchoredExpressions)
{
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
        const QRegularExpression expression(EAdvancedSearch::filePatternToRegExp(QLatin1String(c.pattern)),
                                            QRegularExpression::CaseInsensitiveOption);
        EXPECT_EQ(expression.match(QLatin1String(c.path)).hasMatch(), c.matches) << c.pattern << " " << c.path;
    }
    EXPECT_EQ(EAdvancedSearch::filePatternToRegExp(QString()), QStringLiteral("^:$"));
}

TEST(SearchResults, RowsChecksAndText)
{
    EResults model;
    auto* file = new LineFile;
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
    EXPECT_TRUE(line.contains(QStringLiteral("a <b style=\"color: black; background: #FFFF80;\">&lt;</b> b &amp; c")))
        << qPrintable(line);
    EXPECT_EQ(model.parent(model.index(1, 0, first)), first);

    EXPECT_FALSE(first.data(Qt::CheckStateRole).isValid()) << "not checkable while searching";
    EXPECT_FALSE(model.flags(first) & Qt::ItemIsUserCheckable);
    model.setCheckable(true);
    EXPECT_EQ(first.data(Qt::CheckStateRole).toInt(), Qt::Checked);
    model.setData(model.index(1, 0, first), Qt::Unchecked, Qt::CheckStateRole);
    EXPECT_EQ(first.data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_EQ(model.entries().at(0).checkedResults().size(), 1);
    model.setData(first, Qt::Checked, Qt::CheckStateRole);
    EXPECT_EQ(model.entries().at(0).checkedResults().size(), 2);
    model.setData(first, Qt::Unchecked, Qt::CheckStateRole);
    EXPECT_EQ(model.entries().at(0).checkedResults().size(), 0) << "unchecking a file unchecks its matches";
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
    for (int i = 0; i < 40000; ++i)
        many << match(quint32(i), 0, 1, QStringLiteral("m"));
    model.addFile(QStringLiteral("big"), file, many);
    model.addFile(QStringLiteral("next"), file, {match(0, 0, 1, QStringLiteral("n"))});
    const QModelIndex big = model.index(0, 0);
    ASSERT_EQ(model.rowCount(big), 40000);
    const QModelIndex last = model.index(39999, 0, big);
    EXPECT_EQ(model.parent(last), big);
    EXPECT_TRUE(last.data().toString().contains(QStringLiteral("<b>40000</b>")));
    EXPECT_EQ(model.index(32768, 0, big).parent().row(), 0);
    EXPECT_EQ(model.rowCount(model.index(1, 0)), 1);
    file->release();
}

class AdvancedSearchTest : public WindowTest
{
protected:
    EAdvancedSearch* search() const { return window->advancedSearch(); }

    void find(int scope, const QString& text, const QString& pattern = QString())
    {
        search()->scopeList()->setCurrentIndex(scope);
        search()->typeList()->setCurrentIndex(0);
        search()->searchText()->setText(text);
        if (!pattern.isEmpty())
            search()->filePatterns()->setCurrentText(pattern);
        search()->searchClicked();
    }

    int expected(const QStringList& files, const QString& text) const
    {
        int count = 0;
        for (const QString& file : files)
            count += QString::fromLatin1(KVTest::readFile(content(file))).count(text, Qt::CaseInsensitive);
        return count;
    }
};

TEST_F(AdvancedSearchTest, CountsMatchesOverTheOpenProjects)
{
    ASSERT_TRUE(openRyuu());
    window->openProject(content(QStringLiteral("stages/pacman.def")));
    search()->searchClicked();
    EXPECT_EQ(search()->results().rowCount(), 0) << "an empty text searches nothing";
    find(0, QStringLiteral("statedef"), QStringLiteral("*"));
    EXPECT_EQ(matchCount(search()->results().entries()),
              expected({QStringLiteral("chars/ryuu/ryuu.def"), QStringLiteral("chars/ryuu/ryuu.cmd"),
                        QStringLiteral("chars/ryuu/ryuu.cns"), QStringLiteral("chars/ryuu/ryuu.air"),
                        QStringLiteral("chars/ryuu/common1.cns"), QStringLiteral("stages/pacman.def")},
                       QStringLiteral("statedef")));
    EXPECT_EQ(search()->countLabel()->text(),
              QStringLiteral("%1 matches found.").arg(matchCount(search()->results().entries())));
    find(1, QStringLiteral("no such text"));
    EXPECT_EQ(search()->countLabel()->text(), QStringLiteral("No matches found."));
    find(1, QStringLiteral("[BG"));
    EXPECT_GT(matchCount(search()->results().entries()), 0) << "the current project is the stage";

    // A literal dot, then a regular expression dot.
    search()->regularExpression()->setChecked(false);
    find(1, QStringLiteral("start."));
    const int literal = matchCount(search()->results().entries());
    search()->regularExpression()->setChecked(true);
    find(1, QStringLiteral("start."));
    EXPECT_GE(matchCount(search()->results().entries()), literal);
    search()->regularExpression()->setChecked(false);
}

TEST_F(AdvancedSearchTest, FindsAndReplacesInProjectFilesNoEditorHolds)
{
    KV::Project* project = openRyuu();
    ASSERT_TRUE(project);
    TestEditor* commands = addEditor("commands", 6);
    window->switchEditor(commands);
    // Closing the command file's tab leaves it only named by the definition.
    ModalAnswers answers;
    QMetaObject::invokeMethod(window.get(), "fileTabClosed", Q_ARG(int, 0));
    ASSERT_FALSE(member(project, QStringLiteral("ryuu.cmd")));
    search()->scopeList()->setCurrentIndex(1);
    search()->filePatterns()->setCurrentText(QStringLiteral("*.cmd"));
    search()->searchText()->setText(QStringLiteral("command = "));
    search()->replaceClicked();
    const int count = expected({QStringLiteral("chars/ryuu/ryuu.cmd")}, QStringLiteral("command = "));
    ASSERT_GT(count, 0);
    EXPECT_EQ(matchCount(search()->results().entries()), count);
    search()->replaceText()->setText(QStringLiteral("command  = "));
    search()->doReplace();
    EXPECT_EQ(expected({QStringLiteral("chars/ryuu/ryuu.cmd")}, QStringLiteral("command = ")), 0)
        << "written back on disk";
    EXPECT_EQ(search()->results().rowCount(), 0);
}

TEST_F(AdvancedSearchTest, SearchesAFolderAndReportsWhatCannotBeWritten)
{
    search()->scopeList()->setCurrentIndex(4);
    search()->directory()->setText(m_folder.path());
    search()->filePatterns()->setCurrentText(QStringLiteral("*.cns"));
    search()->searchText()->setText(QStringLiteral("[Statedef"));
    search()->replaceClicked();
    ASSERT_EQ(search()->results().rowCount(), 3);
    const QString locked = content(QStringLiteral("data/common1.cns"));
    const ImmutableFile immutable(locked);
    search()->replaceText()->setText(QStringLiteral("[StateDef"));
    {
        ModalAnswers answers;
        search()->doReplace();
        if (immutable.held)
            EXPECT_EQ(answers.titles, QStringList{QStringLiteral("Replace")});
    }
    EXPECT_FALSE(KVTest::readFile(content(QStringLiteral("chars/ryuu/ryuu.cns"))).contains("[Statedef"));
    if (!immutable.held)
        GTEST_SKIP() << "no immutable files here: the failed write is not exercised";
    EXPECT_EQ(search()->unwritten(), QStringList{locked});
    ASSERT_EQ(search()->results().rowCount(), 1) << "the file that failed keeps its results";
    EXPECT_EQ(search()->results().entries().at(0).name, locked);
    EXPECT_TRUE(KVTest::readFile(locked).contains("[Statedef"));
}

TEST_F(AdvancedSearchTest, EngineFixesWriteClosedFilesBack)
{
    ASSERT_TRUE(openRyuu());
    QDir().mkpath(content(QStringLiteral("lazy")));
    const QByteArray lazy = "[Statedef 200]\n\n[State 200, 1]\ntype = HitDef\ntrigger1 = 1\nanimtype = m\n";
    for (const char* name : {"lazy/one.cns", "lazy/two.cns"}) {
        QFile file(content(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(lazy);
    }
    const QString locked = content(QStringLiteral("lazy/two.cns"));
    const ImmutableFile immutable(locked);
    ASSERT_GE(search()->typeList()->count(), 2) << "the engine's own search types follow \"By string\"";
    search()->scopeList()->setCurrentIndex(4);
    search()->typeList()->setCurrentIndex(1);
    search()->directory()->setText(content(QStringLiteral("lazy")));
    search()->filePatterns()->setCurrentText(QStringLiteral("*.cns"));
    {
        ModalAnswers answers;
        search()->replaceClicked();
        if (immutable.held)
            EXPECT_EQ(answers.titles, QStringList{QStringLiteral("Replace")});
    }
    EXPECT_TRUE(KVTest::readFile(content(QStringLiteral("lazy/one.cns"))).contains("animtype = Medium"))
        << "the fixed copy is written back";
    if (!immutable.held)
        GTEST_SKIP() << "no immutable files here: the failed write is not exercised";
    EXPECT_EQ(search()->unwritten(), QStringList{locked});
    EXPECT_TRUE(KVTest::readFile(locked).contains("animtype = m\n"));
}

TEST_F(AdvancedSearchTest, ScopesWithoutAFileEditorSearchNothing)
{
    ASSERT_TRUE(openRyuu());
    // The engine's own editors are there too: none of them is current.
    window->switchEditor(nullptr);
    for (int scope : {2, 3}) {
        find(scope, QStringLiteral("statedef"));
        EXPECT_EQ(search()->results().rowCount(), 0) << scope;
    }
    TestEditor* states = addEditor("states", 4);
    window->switchEditor(states);
    find(2, QStringLiteral("statedef"));
    EXPECT_EQ(search()->results().rowCount(), 1);
    find(3, QStringLiteral("statedef"));
    int holding = 0;
    for (const char* file : {"ryuu.def", "ryuu.cmd", "ryuu.cns", "ryuu.air", "common1.cns"})
        holding += expected({QStringLiteral("chars/ryuu/") + QLatin1String(file)}, QStringLiteral("statedef")) > 0;
    EXPECT_EQ(search()->results().rowCount(), holding) << "every file of the project, no pattern";
}

} // namespace
