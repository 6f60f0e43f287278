// zipbridge_killchild <settings folder> <zip> <what> <step> <size>
// what: "flush" changes the zip and flushes it, killing itself at progress step `step` (0: no
// kill); "written" commits changes and dies before any flush; "writing" commits one change
// and dies in the middle of the next write of the same entry.
#include "support/killplan.h"
#include "archive/ziparchive.h"

#include "kv/core/progressprovider.h"
#include "kv/core/progressstats.h"
#include "support/nullinterface.h"

#include <QApplication>

#include <csignal>
#include <cstdlib>
#include <cstdio>

// As in the test main: Qt keeps a few objects until the process ends.
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options()
{
    return "detect_leaks=0";
}

namespace {

class KillingProgress : public KV::ProgressProvider, public KV::ProgressStats
{
public:
    explicit KillingProgress(unsigned step) : m_step(step) {}
    KV::ProgressStats* create(const QString&, bool) override { return this; }
    void setMode(Mode) override {}
    void error(const QString&) override {}
    void setMaximum(unsigned) override {}
    void setValue(unsigned value) override
    {
        if (value == m_step)
            std::raise(SIGKILL);
    }
    void incrementValue() override {}
    bool wasCancelled() const override { return false; }

private:
    unsigned m_step;
};

class ChildInterface : public KVTest::NullInterface
{
public:
    ChildInterface(const QString& settings, unsigned step) : m_settings(settings), m_progress(step)
    {
        setGlobalInterface(this);
    }
    QString settingsPath() const override { return m_settings; }
    KV::ProgressProvider* progressProvider() const override
    {
        return const_cast<KillingProgress*>(&m_progress);
    }

private:
    QString m_settings;
    KillingProgress m_progress;
};

bool write(KV::Archive& archive, const QString& name, const QByteArray& bytes)
{
    QIODevice* device = archive.openFile(name, QIODevice::WriteOnly);
    return device && device->write(bytes) == bytes.size() && archive.closeFile(device);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    if (argc < 6)
        return 2;
    const QString what = QString::fromLocal8Bit(argv[3]);
    ChildInterface interface(QString::fromLocal8Bit(argv[1]), unsigned(atoi(argv[4])));
    auto* archive = new ZipArchive(QString::fromLocal8Bit(argv[2]), false);
    // The changes the tests expect: one entry changed, one added, one removed, one renamed.
    const bool changed = write(*archive, QStringLiteral("chars/a.def"), KillPlan::changedContent(atoi(argv[5])))
        && write(*archive, QStringLiteral("chars/new.def"), "new entry")
        && archive->removeFile(QStringLiteral("chars/b.cns"))
        && archive->renameFile(QStringLiteral("chars/c.air"), QStringLiteral("chars/c2.air"));
    if (!changed)
        return 3;
    if (what == QLatin1String("written"))
        std::raise(SIGKILL);
    if (what == QLatin1String("writing")) {
        QIODevice* device = archive->openFile(QStringLiteral("chars/a.def"), QIODevice::WriteOnly);
        device->write("half of a new content");
        std::raise(SIGKILL);
    }
    // The parent of a random kill counts from here.
    std::fputs("flush\n", stdout);
    std::fflush(stdout);
    archive->release();
    return 0;
}
