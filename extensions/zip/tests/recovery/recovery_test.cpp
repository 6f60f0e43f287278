#include "support/killplan.h"
#include "support/zipfixture.h"
#include "cache/zipcache.h"
#include "cache/zipjournal.h"
#include "cache/ziprebuild.h"

#include "support/kvtest.h"
#include "support/messageboxcloser.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

const QString question = QStringLiteral("Do you want to rebuild the archives with all unsaved changes in cache?");
// Small changes where only the progress steps matter; a large one for kills at random moments.
constexpr int smallChange = 16 << 10;
constexpr int largeChange = 256 << 10;

// One zip with its own settings folder: what one run of the program works on.
struct Place
{
    explicit Place(const QString& folder)
        : dir(folder)
        , settings(folder + QStringLiteral("/settings"))
        , zip(folder + QStringLiteral("/content.zip"))
    {
        QDir().mkpath(folder);
        EXPECT_TRUE(ZipTest::writeZip(zip, KillPlan::oldEntries()));
    }

    QString dir;
    QString settings;
    QString zip;
};

class Child
{
public:
    Child(const Place& place, const char* what, unsigned step, int size)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(KV_KILL_CHILD), {place.settings, place.zip, QString::fromLatin1(what),
                                                        QString::number(step), QString::number(size)});
        EXPECT_TRUE(m_process.waitForStarted());
    }

    // Waits until the child begins its flush.
    void waitForFlush()
    {
        while (!flushing() && m_process.waitForReadyRead(30000)) {
        }
    }
    // Whether the child has begun its flush, waiting for it at most `milliseconds`.
    bool flushing(int milliseconds = 0)
    {
        return m_process.canReadLine() || (m_process.waitForReadyRead(milliseconds) && m_process.canReadLine());
    }
    void kill() { m_process.kill(); }
    bool running() const { return m_process.state() != QProcess::NotRunning; }
    QProcess::ExitStatus finish()
    {
        if (m_process.state() != QProcess::NotRunning) {
            EXPECT_TRUE(m_process.waitForFinished(30000));
        }
        if (m_process.exitStatus() == QProcess::NormalExit) {
            EXPECT_EQ(m_process.exitCode(), 0);
        }
        return m_process.exitStatus();
    }

private:
    QProcess m_process;
};

// The next start: the recovery, every question answered as asked.
QStringList restart(const Place& place, QMessageBox::StandardButton answer = QMessageBox::Yes)
{
    MessageBoxCloser closer(answer);
    ZipTest::Interface application(place.settings);
    ZipCache::initialize();
    return closer.titles;
}

QMap<QString, QByteArray> zipContents(const Place& place)
{
    bool ok = false;
    const QMap<QString, QByteArray> contents = ZipTest::contents(place.zip, &ok);
    EXPECT_TRUE(ok) << "the zip is not complete";
    return contents;
}

// Nothing of the cache is left on disk besides the zip file.
void expectNothingLeft(const Place& place)
{
    EXPECT_EQ(QDir(place.dir).entryList(QDir::Files), QStringList({"content.zip"}));
    ZipTest::Interface application(place.settings);
    EXPECT_TRUE(application.cacheFiles().isEmpty()) << application.cacheFiles().join(' ').toStdString();
    EXPECT_FALSE(KVTest::readFile(application.journal()).contains("<zip"));
    EXPECT_TRUE(ZipJournal::s_zipFiles.isEmpty());
}

// After a kill the zip is whole, old or new; the next start ends with the new content.
void expectRecovered(const Place& place, int size, const QString& trace)
{
    SCOPED_TRACE(trace.toStdString());
    const QMap<QString, QByteArray> now = zipContents(place);
    EXPECT_TRUE(now == KillPlan::oldContents() || now == KillPlan::newContents(size));
    restart(place);
    EXPECT_TRUE(zipContents(place) == KillPlan::newContents(size));
    expectNothingLeft(place);
}

class Recovery : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    Place place{dir.path()};
};

} // namespace

TEST_F(Recovery, KilledAtEveryProgressStep)
{
    // One child per step, side by side: each kills itself when its rebuild reaches the step.
    const unsigned steps = unsigned(KillPlan::newContents(smallChange).size());
    std::vector<std::unique_ptr<Place>> places;
    std::vector<std::unique_ptr<Child>> children;
    for (unsigned step = 1; step <= steps; ++step) {
        places.push_back(std::make_unique<Place>(dir.path() + QStringLiteral("/step%1").arg(step)));
        children.push_back(std::make_unique<Child>(*places.back(), "flush", step, smallChange));
    }
    for (unsigned step = 1; step <= steps; ++step) {
        EXPECT_EQ(children[step - 1]->finish(), QProcess::CrashExit);
        expectRecovered(*places[step - 1], smallChange, QStringLiteral("killed at step %1").arg(step));
    }
}

TEST_F(Recovery, KilledAtRandomMoments)
{
    Child reference(place, "flush", 0, largeChange);
    reference.waitForFlush();
    QElapsedTimer flushing;
    flushing.start();
    EXPECT_EQ(reference.finish(), QProcess::NormalExit);
    const int flushTime = int(flushing.elapsed());
    EXPECT_TRUE(zipContents(place) == KillPlan::newContents(largeChange));
    expectNothingLeft(place);

    const quint32 seed = QRandomGenerator::global()->generate();
    std::printf("Recovery.KilledAtRandomMoments seed %u, flush time %d ms\n", seed, flushTime);
    QRandomGenerator random(seed);
    // Children side by side, each killed at its own moment of its flush.
    struct Kill
    {
        std::unique_ptr<Place> place;
        std::unique_ptr<Child> child;
        int after = 0;
        QElapsedTimer flushing;
    };
    std::vector<Kill> kills(3);
    for (size_t i = 0; i < kills.size(); ++i) {
        kills[i].place = std::make_unique<Place>(dir.path() + QStringLiteral("/random%1").arg(i));
        kills[i].child = std::make_unique<Child>(*kills[i].place, "flush", 0, largeChange);
        kills[i].after = int(random.bounded(flushTime + 1));
    }
    for (size_t killed = 0; killed < kills.size();) {
        for (Kill& kill : kills) {
            if (!kill.child)
                continue;
            if (!kill.flushing.isValid() && kill.child->flushing(1))
                kill.flushing.start();
            // A child that ends before its flush has failed: finish() says how.
            const bool gone = !kill.flushing.isValid() && !kill.child->running();
            if (gone || (kill.flushing.isValid() && kill.flushing.elapsed() >= kill.after)) {
                kill.child->kill();
                kill.child->finish();
                kill.child.reset();
                ++killed;
            }
        }
    }
    for (const Kill& kill : kills)
        expectRecovered(*kill.place, largeChange,
                        QStringLiteral("seed %1, killed %2 ms into the flush").arg(seed).arg(kill.after));
}

// The moments of a rebuild that no progress step reaches, each as a kill leaves the journal
// and the files: the new zip complete under its name, complete and in place, complete but
// never named (an unnamed file is gone with its process), and partial under its name (where
// the file system has no unnamed files). The next start ends with the new content each time,
// asking only where the changes are still to rebuild.
TEST_F(Recovery, AKilledRebuildIsFinishedOrOfferedAgain)
{
    const struct
    {
        const char* moment;
        bool rebuilt;  // the journal says the new zip is complete
        bool named;    // the new zip lies under its name beside the old one
        bool inPlace;  // the new zip took the old one's name
        bool asked;
    } moments[] = {
        {"complete and named", true, true, false, false},
        {"complete and in place", true, false, true, false},
        {"complete, never named", true, false, false, true},
        {"partial and named", false, true, false, true},
    };
    QList<QPair<QByteArray, QByteArray>> newEntries;
    const QMap<QString, QByteArray> newContents = KillPlan::newContents(smallChange);
    for (auto it = newContents.cbegin(); it != newContents.cend(); ++it)
        newEntries.append({it.key().toLatin1(), it.value()});
    int index = 0;
    for (const auto& moment : moments) {
        SCOPED_TRACE(moment.moment);
        const Place place(dir.path() + QStringLiteral("/moment%1").arg(index++));
        EXPECT_EQ(Child(place, "written", 0, smallChange).finish(), QProcess::CrashExit);
        const QString named = place.zip + QStringLiteral("Ab12Cd");
        const QString complete = moment.inPlace ? place.zip : named;
        if (moment.named || moment.inPlace) {
            ASSERT_TRUE(moment.rebuilt ? ZipTest::writeZip(complete, newEntries) : ZipTest::writeFile(named, "PK\3\4 half"));
        }
        const QString journalPath = place.settings + QStringLiteral("/zipbridge.cache.xml");
        QByteArray journal = KVTest::readFile(journalPath);
        const QByteArray zipStart = "<zip name=\"" + place.zip.toUtf8() + '"';
        ASSERT_TRUE(journal.contains(zipStart));
        QByteArray rebuild = " rebuild=\"" + named.toUtf8() + '"';
        if (moment.rebuilt)
            rebuild += " rebuilt=\"true\" identity=\"" + (moment.named || moment.inPlace ? ZipRebuild::identity(complete).toUtf8() : QByteArray("0:0")) + '"';
        journal.replace(zipStart, zipStart + rebuild);
        ASSERT_TRUE(ZipTest::writeFile(journalPath, journal));

        const QStringList asked = restart(place);
        EXPECT_EQ(asked, moment.asked ? QStringList({"Lost cache!", "Archive rebuild!"}) : QStringList());
        EXPECT_TRUE(zipContents(place) == newContents);
        expectNothingLeft(place);
    }
}

TEST_F(Recovery, LostCacheIsOfferedUntilRebuilt)
{
    EXPECT_EQ(Child(place, "written", 0, smallChange).finish(), QProcess::CrashExit);
    const QByteArray journal = KVTest::readFile(place.settings + QStringLiteral("/zipbridge.cache.xml"));
    const QString text = QStringLiteral("Found 1 lost zip cache(s) of archive(s):\n") + place.zip + '\n' + question;
    {
        MessageBoxCloser closer(QMessageBox::No);
        ZipTest::Interface application(place.settings);
        ZipCache::initialize();
        EXPECT_EQ(closer.titles, QStringList({"Lost cache!"}));
        EXPECT_EQ(closer.texts, QStringList({text}));
        // No deletes nothing.
        EXPECT_EQ(KVTest::readFile(application.journal()), journal);
        EXPECT_EQ(application.cacheFiles().size(), 2);
        // The lost changes hold the archive until they are rebuilt.
        EXPECT_TRUE(ZipCache(place.zip, false).isReadOnly());
    }
    EXPECT_TRUE(zipContents(place) == KillPlan::oldContents());
    MessageBoxCloser closer(QMessageBox::Yes);
    {
        ZipTest::Interface application(place.settings);
        ZipCache::initialize();
    }
    EXPECT_EQ(closer.titles, QStringList({"Lost cache!", "Archive rebuild!"}));
    ASSERT_EQ(closer.texts.size(), 2);
    EXPECT_EQ(closer.texts.first(), text);
    EXPECT_EQ(closer.texts.last(), QStringLiteral("1 archive(s) rebuilt successfully!"));
    EXPECT_TRUE(zipContents(place) == KillPlan::newContents(smallChange));
    expectNothingLeft(place);
}

// Names out of ASCII: UTF-8 without the flag (read as UTF-8) and Shift-JIS (kept as bytes).
// The journal names them as read, and the next start finds and rebuilds them under their
// own bytes.
TEST_F(Recovery, EntriesWithNonAsciiNamesAreFoundAgain)
{
    const QByteArray manual = "chars/\xe8\xaa\xac\xe6\x98\x8e\xe6\x9b\xb8.txt"; // 説明書.txt
    const QByteArray shiftJis = "chars/\x83\x65\x83\x58\x83\x67.txt";
    const QString zip = dir.path() + QStringLiteral("/names.zip");
    ASSERT_TRUE(ZipTest::writeZip(zip, {{manual, "old manual"}, {shiftJis, "old test"}, {"chars/a.def", "old a"}}));
    const QString manualName = QString::fromUtf8("chars/説明書.txt");
    const QString shiftJisName = QString::fromLatin1(shiftJis);
    {
        ZipTest::Interface application(place.settings);
        ZipCache cache(zip, false);
        ASSERT_TRUE(cache.contains(manualName));
        ASSERT_TRUE(cache.contains(shiftJisName));
        for (const auto& change : {qMakePair(manualName, QByteArray("new manual")), qMakePair(shiftJisName, QByteArray("new test"))}) {
            QIODevice* device = cache.file(change.first, QIODevice::WriteOnly);
            ASSERT_TRUE(device);
            device->write(change.second);
            ASSERT_TRUE(cache.closeFile(device));
        }
        EXPECT_TRUE(KVTest::readFile(application.journal()).contains("name=\"" + manualName.toUtf8() + '"'));
    } // gone with its changes unsaved, as in a crash
    ZipJournal::s_zipFiles.clear();
    EXPECT_EQ(restart(place), QStringList({"Lost cache!", "Archive rebuild!"}));
    const QMap<QByteArray, ZipTest::RawEntry> rebuilt = ZipTest::rawEntries(zip);
    EXPECT_EQ(rebuilt.keys(), (QList<QByteArray>{"chars/a.def", shiftJis, manual}));
    for (const ZipTest::RawEntry& entry : rebuilt)
        EXPECT_FALSE(entry.utf8) << entry.name.constData();
    const QMap<QString, QByteArray> contents = ZipTest::contents(zip);
    EXPECT_EQ(contents.value(QString::fromLatin1(manual)), QByteArray("new manual"));
    EXPECT_EQ(contents.value(shiftJisName), QByteArray("new test"));
    EXPECT_EQ(contents.value(QStringLiteral("chars/a.def")), QByteArray("old a"));
}

TEST_F(Recovery, KillDuringAWriteKeepsThePreviousContent)
{
    EXPECT_EQ(Child(place, "writing", 0, smallChange).finish(), QProcess::CrashExit);
    EXPECT_EQ(restart(place), QStringList({"Lost cache!", "Archive rebuild!"}));
    EXPECT_TRUE(zipContents(place) == KillPlan::newContents(smallChange));
    expectNothingLeft(place);
}

TEST_F(Recovery, DamagedJournalsKeepWhatTheyName)
{
    const QString cacheFolder = place.settings + QStringLiteral("/zipbridge.cache");
    ASSERT_TRUE(QDir().mkpath(cacheFolder));
    const QString second = dir.path() + QStringLiteral("/second.zip");
    ASSERT_TRUE(ZipTest::writeZip(second, KillPlan::oldEntries()));
    ASSERT_TRUE(ZipTest::writeFile(cacheFolder + QStringLiteral("/one"), "first"));
    ASSERT_TRUE(ZipTest::writeFile(cacheFolder + QStringLiteral("/two"), "second"));
    const QString gone = dir.path() + QStringLiteral("/gone.zip");
    const QByteArray journal = QStringLiteral(
        "<?xml version=\"1.0\"?>\n<cache>\n"
        " <zip name=\"%1\"><file name=\"chars/a.def\" temp=\"%2/one\"/><file name=\"chars/b.cns\" temp=\"\"/></zip>\n"
        " <zip name=\"%3\"><file name=\"x.def\" temp=\"%2/two\"/></zip>\n"
        " <zip name=\"%4\"><file name=\"y.def\" temp=\"%2/missing\"/></zip>\n"
        "</cache>\n").arg(place.zip, cacheFolder, second, gone).toUtf8();
    const QString journalPath = place.settings + QStringLiteral("/zipbridge.cache.xml");
    ASSERT_TRUE(ZipTest::writeFile(journalPath, journal));
    {
        MessageBoxCloser closer(QMessageBox::No);
        ZipTest::Interface application(place.settings);
        ZipCache::initialize();
        ASSERT_EQ(closer.titles, QStringList({"Lost cache!", "Lost cache!"}));
        EXPECT_TRUE(closer.texts.first().contains(gone));
        EXPECT_EQ(closer.texts.last(), QStringLiteral("Found 2 lost zip cache(s) of archive(s):\n") + place.zip
                                           + '\n' + second + '\n' + question);
        EXPECT_EQ(application.cacheFiles(), QStringList({"one", "two"}));
    }
    {
        // Cut inside the first record: nothing is restored, nothing is removed.
        ASSERT_TRUE(ZipTest::writeFile(journalPath, journal.left(journal.indexOf("<file name=\"chars/b"))));
        MessageBoxCloser closer(QMessageBox::Yes);
        ZipTest::Interface application(place.settings);
        ZipCache::initialize();
        ASSERT_EQ(closer.titles, QStringList({"Error!", "Lost cache!"}));
        EXPECT_TRUE(closer.texts.first().startsWith(QStringLiteral("XML error")));
        EXPECT_TRUE(closer.texts.last().contains(place.zip));
        EXPECT_EQ(application.cacheFiles(), QStringList({"one", "two"}));
        EXPECT_TRUE(QFile::exists(journalPath + QStringLiteral(".damaged")));
    }
    EXPECT_TRUE(zipContents(place) == KillPlan::oldContents());
    ZipJournal::s_zipFiles.clear();
}
