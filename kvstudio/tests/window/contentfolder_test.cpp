// Running content as a user lays it out: copies of the fixture sets with no engine program and
// no configuration, so every run uses the emulator's own game folder as it is shipped. Each
// project starts from the Debug menu and its picture moves; a run that ends early fails.
#include "window/fixturegame.h"
#include "window/modalanswers.h"
#include "window/windowtest.h"

#include "debugger/debugsession.h"

#include "support/contentdamages.h"
#include "support/kvtest.h"

#include "kv/editor/workspace.h"
#include "kv/project/project.h"

#include <QAction>
#include <QCoreApplication>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSet>
#include <QPlainTextEdit>

namespace {

using WindowGame::processEventsFor;

void copyTree(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    for (const QFileInfo& entry : QDir(from).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString target = to + QLatin1Char('/') + entry.fileName();
        if (entry.isDir()) {
            copyTree(entry.filePath(), target);
        } else {
            QFile::copy(entry.filePath(), target);
            QFile(target).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        }
    }
}

// Every file below a folder, with its size and time: what a run must leave as it was.
QStringList filesBelow(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        files << QStringLiteral("%1 %2 %3").arg(info.filePath()).arg(info.size()).arg(info.lastModified().toMSecsSinceEpoch());
    }
    files.sort();
    return files;
}

class ContentFolderRun : public WindowTest
{
protected:
    // The two sets as they come: content whole, of the corpus the folders these runs read.
    void layOut()
    {
        for (const char* folder : {"chars", "data", "font", "stages"})
            copyTree(KVTest::fixturePath(QLatin1String(folder)), root(QStringLiteral("content/%1").arg(QLatin1String(folder))));
        for (const char* folder : {"chars/Kintaro", "chars/Kula_akof", "data", "font"})
            copyTree(KVTest::corpusPath(QLatin1String(folder)), root(QStringLiteral("corpus/%1").arg(QLatin1String(folder))));
    }

    QString root(const QString& relative) const { return m_folder.filePath(QStringLiteral("sets/") + relative); }

    // The emulator's picture as the page shows it.
    QImage picture() const
    {
        KV::Workspace* screen = window->defaultWorkspace(KV::Interface::WorkspaceGraphics);
        QWidget* pane = screen ? screen->widget() : nullptr;
        return pane ? pane->grab().toImage() : QImage();
    }

    KVS::DebugSession* debug() const { return window->debugSession(); }

    // Debug > Start on the open project.
    void start()
    {
        QAction* start = window->action("debug_start_emul");
        ASSERT_TRUE(start);
        ASSERT_TRUE(start->isEnabled());
        start->trigger();
    }

    // Runs for ms while the run goes on; false as soon as it has ended.
    bool runFor(int ms)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms) {
            if (debug()->state() != KVS::DebugSession::Running)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return debug()->state() == KVS::DebugSession::Running;
    }

    QString output() const { return window->engineOutput()->toPlainText(); }
};

// One character of each set, a stage and a screenpack, each from the folder it sits in: the
// run uses the emulator's own game folder (the first line of its output says so), draws
// frames that differ, says nothing in a dialog and writes nothing into the content or the
// program's resources.
TEST_F(ContentFolderRun, ProjectsRunFromTheirOwnFolders)
{
    layOut();
    const QString resources = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../Resources/engines/mugen/simul"));
    ASSERT_TRUE(QFileInfo::exists(resources)) << qPrintable(resources);
    const QString ownGame = QFileInfo(resources).canonicalFilePath();
    const QStringList contentBefore = filesBelow(root(QString()));
    const QStringList resourcesBefore = filesBelow(ownGame);
    window->resize(1400, 900);
    const struct
    {
        const char* project;
        const char* screenshot;
        const char* said; // a line the output must hold
    } cases[] = {
        {"content/chars/ryuu/ryuu.def", "content_folder_character.png", "Loading character "},
        {"corpus/chars/Kintaro/kintaro.def", "content_folder_corpus_character.png", "Loading character "},
        // The emulator's own roster lists no character: the stage shows on its own.
        {"content/stages/pacman.def", "content_folder_stage.png", "the stage runs without players"},
        {"corpus/data/nf/system.def", "content_folder_screenpack.png", "Entering mode select."},
    };
    QDir().mkpath(KVTest::outputPath());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.project);
        window->openProject(root(QLatin1String(c.project)));
        ASSERT_TRUE(window->currentProject());
        ASSERT_EQ(QFileInfo(window->currentProject()->fileName()).canonicalFilePath(),
                  QFileInfo(root(QLatin1String(c.project))).canonicalFilePath());
        ModalAnswers answers;
        start();
        // Past the fade-in, the picture sampled for a few seconds: a running game changes it.
        bool stillRunning = runFor(1000);
        const QImage first = picture();
        QImage last = first;
        int changes = 0;
        for (int sample = 0; sample < 12 && stillRunning; ++sample) {
            stillRunning = runFor(250);
            const QImage next = picture();
            changes += next != last;
            last = next;
        }
        const QString text = output();
        if (!stillRunning) {
            ADD_FAILURE() << "the run ended early: " << qPrintable(answers.texts.join(QLatin1Char('\n'))) << "\n"
                          << qPrintable(text.right(1500));
            debug()->debugStop();
            window->closeProject(window->currentProject(), false);
            continue;
        }
        EXPECT_TRUE(answers.titles.isEmpty()) << qPrintable(answers.texts.join(QLatin1Char('\n')));
        const QString firstLine = text.section(QLatin1Char('\n'), 0, 0);
        EXPECT_TRUE(firstLine.startsWith(QStringLiteral("Game folder: "))) << qPrintable(firstLine);
        EXPECT_EQ(QFileInfo(firstLine.section(QLatin1Char(' '), 2, 2)).canonicalFilePath(), ownGame) << qPrintable(firstLine);
        EXPECT_TRUE(text.contains(QLatin1String(c.said))) << c.said;
        ASSERT_FALSE(first.isNull());
        EXPECT_GE(changes, 3) << "the picture hardly moves";
        EXPECT_TRUE(last.save(KVTest::outputPath(QLatin1String(c.screenshot))));
        EXPECT_TRUE(window->grab().toImage().save(KVTest::outputPath(QStringLiteral("window_") + QLatin1String(c.screenshot))));
        debug()->debugStop();
        EXPECT_EQ(debug()->state(), KVS::DebugSession::Idle);
        window->closeProject(window->currentProject(), false);
        processEventsFor(50);
    }
    EXPECT_EQ(filesBelow(root(QString())), contentBefore);
    EXPECT_EQ(filesBelow(ownGame), resourcesBefore);
}

// A character whose sprites are not there: the error dialog gives the game's own message, not
// only the engine's closing words.
TEST_F(ContentFolderRun, AFailedStartSaysWhyInItsDialog)
{
    layOut();
    window->resize(1400, 900);
    window->openProject(root(QStringLiteral("corpus/chars/Kula_akof/Kula_akof.def")));
    ASSERT_TRUE(window->currentProject());
    ModalAnswers answers;
    answers.then([](QWidget* dialog) {
        dialog->grab().toImage().save(KVTest::outputPath(QStringLiteral("content_folder_error_dialog.png")));
        return false;
    });
    QDir().mkpath(KVTest::outputPath());
    start();
    processEventsFor(3000);
    ASSERT_EQ(debug()->state(), KVS::DebugSession::Idle) << qPrintable(output().right(800));
    ASSERT_EQ(answers.titles, QStringList{QStringLiteral("Raised exception!")});
    const QString message = answers.texts.first();
    const QString closing = QStringLiteral("Exit with an error.\n");
    EXPECT_TRUE(message.endsWith(closing)) << qPrintable(message);
    EXPECT_FALSE(message.chopped(closing.size()).trimmed().isEmpty()) << qPrintable(message);
}

// Each damage of the failed-load table, opened as its own project and started: the error
// dialog and Engine Output both carry the one line that names the file, its line and the
// fault.
TEST_F(ContentFolderRun, AFailedLoadSaysWhatFailedWhere)
{
    window->resize(1400, 900);
    QDir().mkpath(KVTest::outputPath());
    for (const KVTest::ContentDamage& damage : KVTest::contentDamages()) {
        SCOPED_TRACE(damage.name);
        const QString folder = root(QStringLiteral("damaged/") + QString::fromLatin1(damage.name).replace(QLatin1Char(' '), QLatin1Char('_')));
        for (auto file = damage.files.cbegin(); file != damage.files.cend(); ++file) {
            const QString path = folder + QLatin1Char('/') + file.key();
            QDir().mkpath(QFileInfo(path).path());
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(file.value());
        }
        const QString project = folder + (damage.isStage() ? QStringLiteral("/stages/damaged.def")
                                                           : QStringLiteral("/chars/damaged/ryuu.def"));
        window->openProject(project);
        ASSERT_TRUE(window->currentProject());
        ModalAnswers answers;
        const bool first = damage.name == KVTest::contentDamages().front().name;
        answers.then([first](QWidget* dialog) {
            if (first)
                dialog->grab().toImage().save(KVTest::outputPath(QStringLiteral("failed_load_dialog.png")));
            return false;
        });
        start();
        for (int waited = 0; waited < 5000 && answers.titles.isEmpty(); waited += 50)
            processEventsFor(50);
        processEventsFor(300);
        ASSERT_EQ(answers.titles, QStringList{QStringLiteral("Raised exception!")}) << qPrintable(output().right(800));
        const QString message = damage.messageFor(project);
        EXPECT_TRUE(answers.texts.first().split(QLatin1Char('\n')).contains(message)) << qPrintable(answers.texts.first());
        EXPECT_TRUE(output().split(QLatin1Char('\n')).contains(message)) << qPrintable(output().right(1500));
        if (first)
            window->grab().toImage().save(KVTest::outputPath(QStringLiteral("failed_load_window.png")));
        debug()->debugStop();
        window->closeProject(window->currentProject(), false);
        processEventsFor(50);
    }
}

} // namespace
