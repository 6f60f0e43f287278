#include "window/modalanswers.h"
#include "window/windowtest.h"

#include "managers/configmanager.h"

#include "kv/extension/extensionmanager.h"
#include "kv/models/organizableobject.h"
#include "kv/project/messagelist.h"
#include "kv/project/project.h"
#include "kv/project/projectfile.h"
#include "support/killedsave.h"
#include "support/kvtest.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QTest>

#include <quazip.h>
#include <quazipfile.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace {

const QString tooLarge = QString::fromLocal8Bit(std::strerror(EFBIG));

class FullDiskTest : public WindowTest
{
protected:
    // Saves the current project on a disk that fills up at `bytes`, every question answered.
    QStringList saveOnAFullDisk(qint64 bytes)
    {
        ModalAnswers answers;
        answers.accept();
        {
            // The window's saves run on the thread pool: the whole process is bound.
            KVTest::FileSizeLimit full{rlim_t(bytes)};
            window->fileSave();
            waitForSaves();
        }
        for (int i = 0; i < 50 && answers.texts.isEmpty(); ++i)
            QTest::qWait(20);
        return answers.texts;
    }

    // Changes a member in memory: a line added to a text, the first item of a list removed.
    static void change(KV::ProjectFile* file)
    {
        KV::ProjectFile* content = file->contentFile() ? file->contentFile() : file;
        if (auto* list = dynamic_cast<KV::OrganizableObject*>(content)) {
            list->beginChange();
            list->remove(0);
            list->endChange();
        } else {
            edit(file);
        }
    }
};

// What the window said of a file: the message boxes that name it and the issues of the
// project that belong to it.
QStringList toldOf(const QStringList& boxes, KV::Project* project, const QString& path)
{
    QStringList told = boxes.filter(path);
    KV::MessageList* issues = project->messages();
    for (int row = 0; row < issues->rowCount(); ++row)
        if (issues->index(row, 1).data().toString() == QFileInfo(path).fileName())
            told.append(issues->index(row, 0).data().toString());
    return told;
}

// Each kind of file of a character and a stage saved from the window on a full disk: the
// old file stays, and the window says which file failed and why.
TEST_F(FullDiskTest, TheWindowSaysWhichSaveFailedAndWhy)
{
    for (const char* member : {"ryuu.def", "ryuu.cns", "ryuu.air", "ryuu.sff", "ryuu.snd", "pacman.sff"}) {
        SCOPED_TRACE(member);
        if (QByteArray(member).startsWith("pacman"))
            window->openProject(content(QStringLiteral("stages/pacman.def")));
        else
            openRyuu();
        KV::Project* project = window->currentProject();
        ASSERT_TRUE(project);
        KV::ProjectFile* file = WindowTest::member(project, QLatin1String(member));
        ASSERT_TRUE(file);
        change(file);
        const QString path = file->fileName();
        const QByteArray old = KVTest::readFile(path);
        const QStringList boxes = saveOnAFullDisk(old.size() / 2);
        EXPECT_EQ(KVTest::readFile(path), old);
        const QStringList told = toldOf(boxes, project, path);
        EXPECT_EQ(told.filter(tooLarge, Qt::CaseInsensitive).size(), 1) << told.join(QLatin1Char('|')).toStdString();
        if (QByteArray(member) == "ryuu.snd") {
            window->showIssues();
            QDir().mkpath(KVTest::outputPath());
            EXPECT_TRUE(window->grab().save(KVTest::outputPath(QStringLiteral("full_disk_sound_issue.png"))));
        }
        window->closeProject(project, false);
    }
}

// A member of a zipped character saved on a full disk: the member's save fails and says so;
// saved while there is room for it but not for the new zip, the rebuild when the project
// closes fails and says so. The zip keeps its bytes, and the next start offers the kept
// changes again.
TEST_F(FullDiskTest, AZipMemberSavedOnAFullDiskKeepsTheOldArchive)
{
    const QString zip = zipRyuu(QStringLiteral("ryuu.zip"));
    const QByteArray stored = KVTest::readFile(zip);
    auto extensions = std::make_unique<KV::ExtensionManager>(window->applicationPath() + QStringLiteral("/extensions"));
    window->openFile(zip);
    ASSERT_EQ(window->projectCount(), 1u);
    KV::Project* project = window->currentProject();
    KV::ProjectFile* states = WindowTest::member(project, QStringLiteral("ryuu.cns"));
    ASSERT_TRUE(states);
    change(states);
    const qint64 size = KVTest::readFile(content(QStringLiteral("chars/ryuu/ryuu.cns"))).size();

    QStringList told = saveOnAFullDisk(size / 2);
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told.first().contains(QStringLiteral("ryuu.cns"))) << told.first().toStdString();
    EXPECT_TRUE(told.first().contains(tooLarge, Qt::CaseInsensitive)) << told.first().toStdString();
    EXPECT_EQ(KVTest::readFile(zip), stored);

    EXPECT_TRUE(saveOnAFullDisk(size * 2).isEmpty()) << "the member fits into the cache";
    {
        ModalAnswers answers;
        answers.then([](QWidget* box) {
            QDir().mkpath(KVTest::outputPath());
            EXPECT_TRUE(box->grab().save(KVTest::outputPath(QStringLiteral("full_disk_zip_rebuild.png"))));
            return false;
        });
        KVTest::FileSizeLimit full{rlim_t(size * 2)};
        window->closeProject(project, false);
        told = answers.texts;
    }
    ASSERT_EQ(told.size(), 1) << told.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(told.first().contains(QFileInfo(zip).canonicalFilePath())) << told.first().toStdString();
    EXPECT_TRUE(told.first().contains(tooLarge, Qt::CaseInsensitive)) << told.first().toStdString();
    EXPECT_EQ(KVTest::readFile(zip), stored);

    extensions.reset();
    ModalAnswers answers;
    answers.button(QMessageBox::Yes).accept();
    extensions = std::make_unique<KV::ExtensionManager>(window->applicationPath() + QStringLiteral("/extensions"));
    EXPECT_EQ(answers.titles, (QStringList{QStringLiteral("Lost cache!"), QStringLiteral("Archive rebuild!")}));
    QuaZip rebuilt(zip);
    ASSERT_TRUE(rebuilt.open(QuaZip::mdUnzip) && rebuilt.setCurrentFile(QStringLiteral("ryuu.cns")));
    QuaZipFile entry(&rebuilt);
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    EXPECT_TRUE(entry.readAll().startsWith("; edited")) << "the kept change reached the zip";
}

// The history and shortcuts are written as the window closes: on a full disk the window says
// which file it could not write and why.
TEST_F(FullDiskTest, ClosingOnAFullDiskSaysWhichSettingsFileFailed)
{
    openRyuu();
    window->closeProject(window->currentProject(), false);
    const QString history = QDir::toNativeSeparators(KVS::ConfigManager::path() + QStringLiteral("/history.xml"));
    ModalAnswers answers;
    answers.accept();
    {
        KVTest::FileSizeLimit full{16};
        window->close();
    }
    EXPECT_EQ(answers.texts.filter(history).filter(tooLarge, Qt::CaseInsensitive).size(), 1)
        << answers.texts.join(QLatin1Char('|')).toStdString();
}

} // namespace
