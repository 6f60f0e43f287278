#include "window/modalanswers.h"
#include "window/windowtest.h"

#include "shell/einterface.h"

#include "support/kvtest.h"

#include "kv/animeditor/animationeditor.h"
#include "kv/code/codedocument.h"
#include "kv/codeeditor/codeeditor.h"
#include "kv/editor/codeworkspace.h"
#include "kv/editor/editor.h"
#include "kv/project/message.h"
#include "kv/project/messagelist.h"
#include "kv/project/messages.h"
#include "kv/project/project.h"
#include "kv/project/projectfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QStatusBar>
#include <QTabBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

namespace {

// Every file below `from`, copied into `to`; their paths relative to both.
QStringList copiedTree(const QString& from, const QString& to)
{
    QStringList files;
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString relative = QDir(from).relativeFilePath(file);
        QDir().mkpath(QFileInfo(to + QLatin1Char('/') + relative).absolutePath());
        QFile::copy(file, to + QLatin1Char('/') + relative);
        QFile(to + QLatin1Char('/') + relative).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        files << relative;
    }
    return files;
}

class UnchangedSprites : public WindowTest, public ::testing::WithParamInterface<const char*>
{
};

} // namespace

// A character's sprite archive of each version, opened in the sprite editor from its project
// and saved without an edit (Save, then Save As into another folder), keeps every byte, and
// so does every palette file beside it.
TEST_P(UnchangedSprites, SaveAndSaveAsKeepEveryByte)
{
    const QString name = QString::fromLatin1(GetParam());
    const QString folder = QStringLiteral("chars/") + name;
    const QString here = m_folder.filePath(folder);
    const QStringList files = copiedTree(KVTest::fixturePath(folder), here);
    window->openProject(here + QLatin1Char('/') + name + QStringLiteral(".def"));
    KV::Project* project = window->currentProject();
    ASSERT_TRUE(project);
    KV::ProjectFile* sprites = member(project, QStringLiteral(".sff"));
    ASSERT_TRUE(sprites);
    window->openFile(sprites->fileName());
    ASSERT_TRUE(window->currentEditor());
    EXPECT_STREQ(window->currentEditor()->name(), "sprites");
    EXPECT_FALSE(sprites->isModified());

    window->fileSave();
    sprites->waitForSave();
    QCoreApplication::processEvents();
    const QString copy = m_folder.filePath(QStringLiteral("copy/") + name);
    QDir().mkpath(copy);
    {
        ModalAnswers answers;
        answers.file(copy + QLatin1Char('/') + name + QStringLiteral(".def"));
        window->fileSaveAs();
        sprites->waitForSave();
        QCoreApplication::processEvents();
        EXPECT_EQ(answers.titles.value(0), QStringLiteral("Save project as...")) << qPrintable(answers.titles.join(", "));
    }
    const QString sff = QDir(here).relativeFilePath(sprites->fileName());
    for (const QString& file : files) {
        const QByteArray original = KVTest::readFile(KVTest::fixturePath(folder + QLatin1Char('/') + file));
        if (!file.endsWith(QLatin1String(".sff"), Qt::CaseInsensitive)
            && !file.endsWith(QLatin1String(".act"), Qt::CaseInsensitive))
            continue;
        EXPECT_TRUE(KVTest::readFile(here + QLatin1Char('/') + file) == original) << "saved in place: " << qPrintable(file);
        if (file == sff || QFileInfo::exists(copy + QLatin1Char('/') + file)) {
            EXPECT_TRUE(KVTest::readFile(copy + QLatin1Char('/') + file) == original)
                << "saved as a copy: " << qPrintable(file);
        }
    }
}

// One character of each version: 1.01 with its palette files, 2.00, 2.01.
INSTANTIATE_TEST_SUITE_P(Versions, UnchangedSprites, ::testing::Values("raptor", "ryuu", "sonic"));


namespace {

// What the window tells of each unit of both fixture sets, opened as its project as a user
// opens it, and what a save without an edit writes. The units are every definition file but
// those a screenpack opens as its members, in a number of shards run apart.
constexpr int s_shards = 6;

const char* const s_screenpackMembers[] = {"select.def", "fight.def", "sf3ts_lifebars.def"};

struct SetUnits
{
    QString set;  // "content" or "corpus"
    QString root; // the set's folder, ending with "/"
    QStringList units;
};

SetUnits unitsOf(const QString& set)
{
    SetUnits found{set, set == QLatin1String("content") ? KVTest::fixturePath(QString()) : KVTest::corpusPath(QString()), {}};
    QDirIterator it(found.root, {QStringLiteral("*.def"), QStringLiteral("*.DEF")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = QFileInfo(path).fileName();
        if (std::none_of(std::begin(s_screenpackMembers), std::end(s_screenpackMembers),
                         [&](const char* member) { return name == QLatin1String(member); }))
            found.units << QDir(found.root).relativeFilePath(path);
    }
    found.units.sort();
    return found;
}

// The lines of a message list ("# reason" lines and "path:line: level: text" lines).
QStringList listedMessages(const QString& file)
{
    QStringList lines;
    for (const QString& line : QString::fromUtf8(KVTest::readFile(KVTest::sourcePath(file))).split(QLatin1Char('\n')))
        if (!line.isEmpty() && !line.startsWith(QLatin1Char('#')))
            lines << line;
    return lines;
}

QString levelName(KV::Message::Type type)
{
    static const char* const levels[] = {"error", "warning", "information"};
    return QLatin1String(levels[qBound(0, int(type), 2)]);
}

// The lines of a definition's copy that differ from the original's, but for those whose value
// names a file the copy's folder holds: members from outside the unit's folder (a screenpack's
// fonts beside its data folder) come into the copy's, which the copy then names.
std::string rewrittenLines(const QByteArray& original, const QByteArray& copy, const QString& folder)
{
    const QList<QByteArray> before = original.split('\n');
    const QList<QByteArray> after = copy.split('\n');
    if (before.size() != after.size())
        return "another number of lines";
    std::string out;
    for (int i = 0; i < before.size(); ++i) {
        if (before[i] == after[i])
            continue;
        const QString value = QString::fromLatin1(after[i]).section(QLatin1Char('='), 1).section(QLatin1Char(';'), 0, 0).trimmed();
        if (value.isEmpty() || !QFileInfo::exists(folder + value))
            out += std::to_string(i + 1) + ": " + after[i].toStdString() + "\n";
    }
    return out;
}

class UnitsThroughTheWindow : public WindowTest, public ::testing::WithParamInterface<int>
{
protected:
    // Checks one unit of a set copied to `root`; `original` is the set's own folder.
    void checkUnit(const QString& root, const QString& original, const QString& unit, const QStringList& known);
    // The issues view's rows as "path:line: level: text", paths relative to `root`.
    QStringList issueRows(KV::Project& project, const QString& root) const;
    // The status bar's error count of each code document against the document's own.
    void checkErrorCounts(KV::Project& project);
    QString statusText(const QString& start) const;
};

QStringList UnitsThroughTheWindow::issueRows(KV::Project& project, const QString& root) const
{
    QStringList rows;
    KV::MessageList* list = project.messages();
    for (int r = 0; r < list->rowCount(); ++r) {
        const KV::Messages* source = nullptr;
        const KV::Message m = list->messageAt(r, source);
        const QString file = source && source->file() ? QDir(root).relativeFilePath(source->file()->fileName()) : QString();
        rows << QStringLiteral("%1:%2: %3: %4").arg(file).arg(m.line + 1).arg(levelName(m.type)).arg(m.text);
    }
    return rows;
}

QString UnitsThroughTheWindow::statusText(const QString& start) const
{
    for (const QLabel* label : window->statusBar()->findChildren<QLabel*>())
        if (label->text().startsWith(start))
            return label->text();
    return QString();
}

void UnitsThroughTheWindow::checkErrorCounts(KV::Project& project)
{
    QList<KV::CodeDocument*> documents;
    for (KV::ProjectFile* file : project.files()) {
        KV::ProjectFile* content = file->contentFile();
        auto* document = dynamic_cast<KV::CodeDocument*>(content ? content : file);
        if (document && !documents.contains(document))
            documents << document;
    }
    for (KV::CodeDocument* document : documents) {
        KV::Messages* messages = document->fileMessages();
        if (!messages || messages->count(KV::Message::All) == 0)
            continue;
        const QString name = QFileInfo(document->fileName()).fileName();
        if (!window->navigateTo(document->fileName(), 0u, 0u, false)) {
            ADD_FAILURE() << "does not open: " << qPrintable(name);
            continue;
        }
        // The animation editor opens on its picture, whose fields tell of the guides.
        if (dynamic_cast<KV::AnimationEditor*>(window->currentEditor()))
            continue;
        EXPECT_EQ(statusText(QStringLiteral("Syntax error count")).toStdString(),
                  QStringLiteral("Syntax error count: %1").arg(messages->count(KV::Message::Error)).toStdString())
            << qPrintable(name);
    }
}

void UnitsThroughTheWindow::checkUnit(const QString& root, const QString& original, const QString& unit,
                                      const QStringList& known)
{
    SCOPED_TRACE(unit.toStdString());
    KV::Project* project = nullptr;
    {
        ModalAnswers answers;
        window->openProject(root + unit);
        project = window->currentProject();
        EXPECT_EQ(answers.texts.join(QLatin1Char('\n')).toStdString(), std::string()) << "message boxes on opening";
    }
    ASSERT_TRUE(project && project->fileName() == root + unit) << "does not open";
    QStringList files;
    for (KV::ProjectFile* file : project->files()) {
        EXPECT_FALSE(file->isModified()) << "modified by opening: " << qPrintable(file->fileName());
        for (KV::ProjectFile* shown : {file, file->contentFile()})
            if (shown && !files.contains(QDir(root).relativeFilePath(shown->fileName())))
                files << QDir(root).relativeFilePath(shown->fileName());
    }

    QStringList rows = issueRows(*project, root);
    QStringList expected;
    for (const QString& line : known)
        if (files.contains(line.section(QLatin1Char(':'), 0, 0)))
            expected << line;
    rows.sort();
    expected.sort();
    // After a deliberate change: what the window lists, to be sorted into the message lists.
    const QString dump = qEnvironmentVariable("KV_UNIT_MESSAGES_OUT");
    QFile out(dump);
    if (!dump.isEmpty() && out.open(QIODevice::Append | QIODevice::Text))
        out.write(rows.join(QLatin1Char('\n')).toUtf8() + (rows.isEmpty() ? "" : "\n"));
    const auto lacking = [](const QStringList& a, const QStringList& b) {
        QStringList out;
        std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
        return out.join(QLatin1Char('\n')).toStdString();
    };
    EXPECT_EQ(lacking(rows, expected), std::string()) << "the issues view lists more";
    EXPECT_EQ(lacking(expected, rows), std::string()) << "the issues view lists less";
    const int errors = project->messages()->count(KV::Message::Error);
    const int warnings = project->messages()->count(KV::Message::Warning);
    auto* tabs = window->findChild<QTabBar*>(QStringLiteral("bottom_tabs"));
    ASSERT_TRUE(tabs);
    EXPECT_EQ(tabs->tabToolTip(0).toStdString(), (errors ? QStringLiteral("%1 error(s) found!").arg(errors)
                                   : warnings ? QStringLiteral("%1 warnings found!").arg(warnings)
                                              : QStringLiteral("No issues found!")).toStdString());
    checkErrorCounts(*project);
    QString shot = unit;
    EXPECT_TRUE(window->grab().save(KVTest::outputPath(QStringLiteral("unit_") + shot.replace(QLatin1Char('/'), QLatin1Char('_')) + QStringLiteral(".png"))));

    // Saved without an edit, in place and as a copy in a folder of its own.
    const QString copy = m_folder.filePath(QStringLiteral("saved/") + QFileInfo(unit).path()) + QLatin1Char('/');
    QDir().mkpath(copy);
    QStringList boxes;
    {
        ModalAnswers answers;
        window->fileSave();
        waitForSaves();
        answers.file(copy + QFileInfo(unit).fileName());
        window->fileSaveAs();
        waitForSaves();
        QCoreApplication::processEvents();
        boxes = answers.titles;
    }
    EXPECT_EQ(boxes.join(QLatin1String(", ")).toStdString(), "Save project as...") << "dialogs on saving";
    const QDir folder(root + QFileInfo(unit).path());
    for (const QString& file : files) {
        const QByteArray bytes = KVTest::readFile(original + file);
        EXPECT_TRUE(KVTest::readFile(root + file) == bytes) << "saved in place: " << qPrintable(file);
        const QString relative = folder.relativeFilePath(root + file);
        if (!relative.startsWith(QLatin1String("..")) && file != unit)
            EXPECT_TRUE(KVTest::readFile(copy + relative) == bytes) << "saved as a copy: " << qPrintable(file);
    }
    EXPECT_EQ(rewrittenLines(KVTest::readFile(original + unit), KVTest::readFile(copy + QFileInfo(unit).fileName()), copy),
              std::string())
        << "saved as a copy: " << qPrintable(unit);
    window->closeProject(project, false);
    QCoreApplication::processEvents();
}

} // namespace

TEST_P(UnitsThroughTheWindow, TellOnlyTheAuthorsErrorsAndSaveUnchanged)
{
    const QStringList known = listedMessages(QStringLiteral("engines/mugen/tests/data/corpusmessages.txt"))
                              + listedMessages(QStringLiteral("engines/mugen/tests/data/contentmessages.txt"))
                              + listedMessages(QStringLiteral("engines/mugen/tests/data/spritemessages.txt"));
    int index = 0;
    for (const QString& set : {QStringLiteral("content"), QStringLiteral("corpus")}) {
        const SetUnits units = unitsOf(set);
        ASSERT_FALSE(units.units.isEmpty()) << qPrintable(units.root);
        const QString root = m_folder.filePath(set) + QLatin1Char('/');
        bool copied = false;
        for (const QString& unit : units.units) {
            if (index++ % s_shards != GetParam())
                continue;
            if (!copied)
                copiedTree(units.root, root);
            copied = true;
            checkUnit(root, units.root, unit, known);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shards, UnitsThroughTheWindow, ::testing::Range(0, s_shards));

// A state file opened on its own comes into a project of the newest engine version, and
// tells what it tells in its character (Foxy-N.cns uses triggers of that version).
TEST_F(UnitsThroughTheWindow, AStateFileOpenedAloneTellsOnlyItsAuthorsErrors)
{
    const QString unit = QStringLiteral("chars/Foxy/Foxy-N.cns");
    const QString root = m_folder.filePath(QStringLiteral("alone")) + QLatin1Char('/');
    QDir().mkpath(root + QStringLiteral("chars/Foxy"));
    ASSERT_TRUE(QFile::copy(KVTest::corpusPath(unit), root + unit));
    ASSERT_TRUE(window->navigateTo(root + unit, 0u, 0u, false));
    KV::Project* project = window->currentProject();
    ASSERT_TRUE(project);
    QStringList expected;
    for (const QString& line : listedMessages(QStringLiteral("engines/mugen/tests/data/corpusmessages.txt")))
        if (line.startsWith(unit + QLatin1Char(':')))
            expected << line;
    QStringList rows = issueRows(*project, root);
    rows.sort();
    expected.sort();
    EXPECT_EQ(rows.join(QLatin1Char('\n')).toStdString(), expected.join(QLatin1Char('\n')).toStdString());
    EXPECT_EQ(statusText(QStringLiteral("Syntax error count")).toStdString(), "Syntax error count: 0");
}
