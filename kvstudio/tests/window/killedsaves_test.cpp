#include "window/modalanswers.h"
#include "window/windowtest.h"

#include "managers/configmanager.h"

#include "kv/archive/archive.h"
#include "kv/archive/filewatchobject.h"
#include "kv/models/organizableobject.h"
#include "kv/project/project.h"
#include "kv/project/projectfile.h"
#include "support/kvtest.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>

namespace {

// Kill points spread over each save (each one a child of the whole window process).
constexpr int killPoints = 6;
// A child that hangs (a question nobody answers) ends here.
constexpr unsigned childSeconds = 20;

enum class End { Finished, Failed, Killed, Other };

// Runs `save` in a forked child whose files may not grow past `limit` bytes. With the signal
// at its default a write beyond the limit kills the child there, as a crash at that point of
// the save would; ignored, the write fails as on a full disk.
End saveInChild(const std::function<bool()>& save, rlim_t limit, bool kill)
{
    const pid_t child = ::fork();
    if (child == 0) {
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        const rlimit size{limit, RLIM_INFINITY};
        ::setrlimit(RLIMIT_FSIZE, &size);
        ::signal(SIGXFSZ, kill ? SIG_DFL : SIG_IGN);
        ::alarm(childSeconds);
        ::_exit(save() ? 0 : 1);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child)
        return End::Other;
    if (WIFSIGNALED(status))
        return WTERMSIG(status) == SIGXFSZ ? End::Killed : End::Other;
    return WEXITSTATUS(status) == 0 ? End::Finished : End::Failed;
}

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

bool putBack(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QStringList folderEntries(const QString& path)
{
    return QDir(QFileInfo(path).absolutePath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// One kind of save: the file it writes and the save itself, of content changed in memory.
struct SaveKind
{
    const char* what;
    QString target;
    std::function<bool()> save;
};

class KilledSavesTest : public WindowTest
{
protected:
    // A member of an open project, changed in memory, its watching paused (the children write
    // under the window's eyes).
    SaveKind member(KV::Project* project, const char* what, const char* suffix)
    {
        KV::ProjectFile* file = WindowTest::member(project, QLatin1String(suffix));
        if (!file) {
            ADD_FAILURE() << "no member " << suffix;
            return {what, QString(), [] { return false; }};
        }
        if (auto* watched = dynamic_cast<KV::FileWatchObject*>(file))
            watched->pauseWatch(true);
        if (auto* list = dynamic_cast<KV::OrganizableObject*>(file))
            list->remove(0);
        else
            edit(file, QStringLiteral("; saved in a child"));
        return {what, file->fileName(), [file] { return file->toFile(*file->archive(), file->fileName(), 0, nullptr); }};
    }

    QList<SaveKind> kinds()
    {
        KV::Project* ryuu = openRyuu();
        window->openProject(content(QStringLiteral("stages/pacman.def")));
        KV::Project* stage = window->currentProject();
        if (!ryuu || !stage || stage == ryuu) {
            ADD_FAILURE() << "the fixture projects did not open";
            return {};
        }
        KVS::ConfigManager* store = KVS::ConfigManager::instance();
        const QString options = m_folder.filePath(QStringLiteral("config.xml"));
        store->save(options);
        store->values[QStringLiteral("undo_limit")] = 7;
        return {member(ryuu, "definition", "ryuu.def"),
                member(ryuu, "states", "ryuu.cns"),
                member(ryuu, "animations", "ryuu.air"),
                member(ryuu, "SFF v2", "ryuu.sff"),
                member(stage, "SFF v1", "pacman.sff"),
                member(ryuu, "SND", "ryuu.snd"),
                {"options", options, [store, options] { return store->save(options); }}};
    }
};

// Each kind of save, killed at points spread over its writes: the file is the old one or the
// new one, byte for byte, and nothing is left beside it.
TEST_F(KilledSavesTest, AKilledSaveLeavesTheOldFileOrTheNewOne)
{
    QElapsedTimer clock;
    clock.start();
    for (const SaveKind& kind : kinds()) {
        SCOPED_TRACE(kind.what);
        QElapsedTimer kindClock;
        kindClock.start();
        const QByteArray old = bytesOf(kind.target);
        const QStringList beside = folderEntries(kind.target);
        ASSERT_EQ(saveInChild(kind.save, RLIM_INFINITY, true), End::Finished);
        const QByteArray saved = bytesOf(kind.target);
        ASSERT_NE(saved, old) << "the change reaches the file";
        ASSERT_TRUE(putBack(kind.target, old));
        int killed = 0;
        for (int point = 0; point < killPoints; ++point) {
            const auto limit = rlim_t(qint64(point) * saved.size() / killPoints);
            const End end = saveInChild(kind.save, limit, true);
            killed += end == End::Killed;
            const QByteArray now = bytesOf(kind.target);
            EXPECT_TRUE(end == End::Killed || end == End::Finished) << "at " << limit << " bytes";
            EXPECT_TRUE(now == old || now == saved) << "at " << limit << " bytes";
            EXPECT_EQ(folderEntries(kind.target), beside) << "at " << limit << " bytes";
            if (now != old)
                ASSERT_TRUE(putBack(kind.target, old));
        }
        EXPECT_GT(killed, killPoints / 2) << "the points lie within the save";
        std::printf("[ killed saves ] %s: %lld ms\n", kind.what, static_cast<long long>(kindClock.elapsed()));
    }
    std::printf("[ killed saves ] %lld ms\n", static_cast<long long>(clock.elapsed()));
}

// The same saves on a full disk: each fails, the old file stays, nothing is left beside it.
TEST_F(KilledSavesTest, ASaveOnAFullDiskKeepsTheOldFile)
{
    for (const SaveKind& kind : kinds()) {
        SCOPED_TRACE(kind.what);
        const QByteArray old = bytesOf(kind.target);
        const QStringList beside = folderEntries(kind.target);
        EXPECT_EQ(saveInChild(kind.save, rlim_t(old.size() / 2), false), End::Failed);
        EXPECT_EQ(bytesOf(kind.target), old);
        EXPECT_EQ(folderEntries(kind.target), beside);
    }
}

// A save from the window on a full disk: the old file stays and the window says which file
// failed and why. The window's saves run on the thread pool, so this one runs in the test's
// own process, its file size bound for the time of the save.
TEST_F(KilledSavesTest, TheWindowSaysASaveFailedAndWhy)
{
    KV::Project* ryuu = openRyuu();
    ASSERT_TRUE(ryuu);
    const QString states = content(QStringLiteral("chars/ryuu/ryuu.cns"));
    const QByteArray old = bytesOf(states);
    edit(WindowTest::member(ryuu, QStringLiteral("ryuu.cns")));
    ModalAnswers answers;
    answers.accept();
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    const rlimit full{rlim_t(old.size() / 2), before.rlim_max};
    ::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &full), 0);
    window->fileSave();
    waitForSaves();
    ::setrlimit(RLIMIT_FSIZE, &before);
    ::signal(SIGXFSZ, SIG_DFL);
    for (int i = 0; i < 50 && answers.titles.isEmpty(); ++i)
        QTest::qWait(20);
    EXPECT_EQ(bytesOf(states), old);
    ASSERT_EQ(answers.texts.size(), 1) << answers.titles.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(answers.texts.first().contains(states)) << answers.texts.first().toStdString();
    EXPECT_TRUE(answers.texts.first().contains(QString::fromLocal8Bit(std::strerror(EFBIG)), Qt::CaseInsensitive))
        << answers.texts.first().toStdString();
}

} // namespace
