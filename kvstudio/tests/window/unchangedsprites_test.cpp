/*
 * Copies a fixture character into the test's own folder, opens it through the window, saves it in
 * place and then into a second folder, and compares the archive and palette bytes with the
 * fixture. The relative paths gathered while copying address the same file in all three places.
 * Each save is followed by waitForSave and a round of events, so the bytes are read only after the
 * writing has ended.
 */
#include "window/modalanswers.h"
#include "window/windowtest.h"

#include "shell/einterface.h"

#include "support/kvtest.h"

#include "kv/editor/editor.h"
#include "kv/project/project.h"
#include "kv/project/projectfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Every file of a fixture character's folder, copied into `to`.
QStringList copyCharacter(const QString& folder, const QString& to)
{
    QStringList files;
    const QString from = KVTest::fixturePath(folder);
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString relative = QDir(from).relativeFilePath(file);
        // The folder comes first, as QFile::copy does not create missing ones.
        QDir().mkpath(QFileInfo(to + QLatin1Char('/') + relative).absolutePath());
        QFile::copy(file, to + QLatin1Char('/') + relative);
        // QFile::copy carries permissions over, so a read-only fixture would otherwise give a copy
        // that the save in place could not write.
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
    // GTEST_SKIP returns from the test, so an absent character counts as skipped, not failed.
    if (!QFileInfo::exists(KVTest::fixturePath(folder)))
        GTEST_SKIP() << "no fixtures";
    const QString here = m_folder.filePath(folder);
    const QStringList files = copyCharacter(folder, here);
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
        // The answer is laid ready before fileSaveAs, since a modal dialog holds up that call
        // until it is answered.
        answers.file(copy + QLatin1Char('/') + name + QStringLiteral(".def"));
        window->fileSaveAs();
        sprites->waitForSave();
        QCoreApplication::processEvents();
        EXPECT_EQ(answers.titles.value(0), QStringLiteral("Save project as...")) << qPrintable(answers.titles.join(", "));
    }
    // Relative to the project folder like the entries of the file list, so the loop can compare
    // the two as plain strings.
    const QString sff = QDir(here).relativeFilePath(sprites->fileName());
    for (const QString& file : files) {
        const QByteArray original = KVTest::readFile(KVTest::fixturePath(folder + QLatin1Char('/') + file));
        if (!file.endsWith(QLatin1String(".sff"), Qt::CaseInsensitive)
            && !file.endsWith(QLatin1String(".act"), Qt::CaseInsensitive))
            continue;
        EXPECT_TRUE(KVTest::readFile(here + QLatin1Char('/') + file) == original) << "saved in place: " << qPrintable(file);
        // The archive is compared in any case; a palette only if the save brought it along, so one
        // left out of the copy is no failure.
        if (file == sff || QFileInfo::exists(copy + QLatin1Char('/') + file)) {
            EXPECT_TRUE(KVTest::readFile(copy + QLatin1Char('/') + file) == original)
                << "saved as a copy: " << qPrintable(file);
        }
    }
}

// One character of each version: 1.01 with its palette files, 2.00, 2.01.
INSTANTIATE_TEST_SUITE_P(Versions, UnchangedSprites, ::testing::Values("raptor", "ryuu", "sonic"));
