/*
 * Saves a small character to a new place and checks both the files written and the project left in
 * memory. SetUp() writes the character with raw bytes, so that line ends and encoding can be
 * compared exactly. One test moves the project through its parent's saveAs(), after which the open
 * document belongs to the new file; the others make copies with saveAll(), which must leave the
 * project as it was or report false when the target cannot be written.
 */
#include "support/projectfixture.h"

#include "document/mcodedocument.h"
#include "project/mproject.h"

#include "support/kvtest.h"
#include "support/ordinaryuser.h"

#include "kv/archive/filesystemarchive.h"
#include "kv/project/parentproject.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextBlock>

#include <gtest/gtest.h>

#include <memory>

namespace {

using ProjectTest::members;
using ProjectTest::open;
using Project = std::unique_ptr<MProject, ProjectTest::ProjectDeleter>;

// Creates missing parent folders first, since opening a file for writing does not. The file closes
// on return, so its bytes are on disk for the next step.
void write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray read(const QString& path)
{
    return KVTest::readFile(path);
}

// The text of a block has no line end, so the result is joined with plain line feeds and can be
// searched without regard to the CRLF on disk.
QString documentText(const KV::CodeDocument& document)
{
    QStringList lines;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        lines << block.text();
    return lines.join(QLatin1Char('\n'));
}

// A character in chars/hero/ of a temporary folder whose state file lies outside its
// folder, written with CRLF in Latin-1 (the "é" is one byte).
class SaveProject : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // The keys cns and st name the same outside file, so a save has to write it once and
        // change both lines. The comment after hero.cmd is there to be kept. The escape \xe9 ends
        // before the r, which is no hexadecimal digit.
        const QByteArray definition = "[Info]\r\nname = \"H\xe9ro\"\r\n\r\n[Files]\r\n"
                                      "cmd = hero.cmd ;commands\r\ncns = ../shared.cns\r\n"
                                      "st = ../shared.cns\r\nanim = hero.air\r\n";
        write(path("chars/hero/hero.def"), definition);
        write(path("chars/hero/hero.cmd"), "[Remap]\r\nx = x\r\n");
        write(path("chars/hero/hero.air"), "[Begin Action 0]\r\n0,0, 0,0, -1\r\n");
        write(path("chars/shared.cns"), "[Data]\r\nlife = 900\r\n");
    }

    QString path(const char* relative) const { return folder.filePath(QString::fromLatin1(relative)); }

    // Outlives the projects, which are local to the test bodies, so they are closed before the
    // folder is removed.
    QTemporaryDir folder;
};

TEST_F(SaveProject, SaveAsMovesTheOutsideMemberAndKeepsTheDefinitionsDocument)
{
    Project project(open(path("chars/hero/hero.def")));
    ASSERT_TRUE(project);
    auto* main = project->mainDocument();
    const int codec = main->codecId();
    // The definition ends in a line break, so the last block is empty and the edit becomes a line
    // of its own at the end.
    QTextCursor(main->lastBlock()).insertText(QStringLiteral("; edited"));

    ASSERT_TRUE(project->parent()->saveAs(path("moved/hero.def"), nullptr));
    EXPECT_EQ(main->codecId(), codec);
    // Canonical paths are compared because a temporary folder may be reached through a symbolic
    // link.
    EXPECT_EQ(QFileInfo(main->fileName()).canonicalFilePath(), QFileInfo(path("moved/hero.def")).canonicalFilePath());
    const QByteArray saved = read(path("moved/hero.def"));
    // The state file now lies beside the definition, so ../shared.cns becomes shared.cns in both
    // lines, and CRLF is kept.
    EXPECT_TRUE(saved.contains("cns = shared.cns\r\nst = shared.cns\r\n"));
    EXPECT_TRUE(saved.contains("cmd = hero.cmd ;commands\r\n"));
    EXPECT_TRUE(saved.contains("H\xe9ro"));
    EXPECT_EQ(read(path("moved/shared.cns")), read(path("chars/shared.cns")));

    Project reopened(open(path("moved/hero.def")));
    ASSERT_TRUE(reopened);
    // The shared file appears once, although two keys name it.
    const QList<QPair<int, QString>> expected{
        {6, QStringLiteral("hero.cmd")}, {4, QStringLiteral("shared.cns")}, {3, QStringLiteral("hero.air")}};
    EXPECT_EQ(members(*reopened), expected);

    // The renamed members are one undo step on top of the user's edit.
    main->undo();
    EXPECT_TRUE(documentText(*main).contains(QStringLiteral("cns = ../shared.cns\nst = ../shared.cns")));
    EXPECT_TRUE(documentText(*main).endsWith(QStringLiteral("; edited")));
    main->undo();
    EXPECT_FALSE(documentText(*main).endsWith(QStringLiteral("; edited")));
}

TEST_F(SaveProject, ACopyLeavesTheProjectAndAvoidsCollidingNames)
{
    // Occupies the name that the state file would get in the target folder. It must keep its
    // content, and the copy has to go to _shared.cns instead, with both keys naming that.
    write(path("copy/shared.cns"), "taken");
    Project project(open(path("chars/hero/hero.def")));
    ASSERT_TRUE(project);
    auto* main = project->mainDocument();
    // Text and name are noted before the copy, to show afterwards that the renaming was done in
    // the written file and not in the open document.
    const QString text = documentText(*main);
    const QString name = main->fileName();
    QStringList saved;
    ASSERT_TRUE(project->saveAll(*KV::FileSystemArchive::instance(), path("copy"), true, &saved));
    EXPECT_EQ(documentText(*main), text);
    EXPECT_EQ(main->fileName(), name);
    EXPECT_FALSE(main->isModified());
    EXPECT_EQ(read(path("copy/shared.cns")), QByteArray("taken"));
    EXPECT_EQ(read(path("copy/_shared.cns")), read(path("chars/shared.cns")));
    const QByteArray definition = read(path("copy/hero.def"));
    EXPECT_TRUE(definition.contains("cns = _shared.cns\r\nst = _shared.cns\r\n")) << definition.toStdString();
    EXPECT_TRUE(definition.contains("H\xe9ro"));
    // Nothing lands beside the target folder.
    EXPECT_FALSE(QFile::exists(path("shared.cns")));
    EXPECT_EQ(read(path("copy/hero.cmd")), read(path("chars/hero/hero.cmd")));
}

TEST_F(SaveProject, AFailedWriteOfTheDefinitionCopyGivesFalse)
{
    Project project(open(path("chars/hero/hero.def")));
    ASSERT_TRUE(project);
    // A folder where the definition should go cannot be written over, even by root.
    QDir().mkpath(path("blocked/hero.def"));
    // Nothing but the definition is blocked, so the false has to come from its own write while the
    // members find their names free.
    EXPECT_FALSE(project->saveAll(*KV::FileSystemArchive::instance(), path("blocked"), true, nullptr));
}

TEST_F(SaveProject, ReadOnlyTargetGivesFalse)
{
    QDir().mkpath(path("locked"));
    // Without write permission on the folder no file can be created in it, though it can still be
    // entered and listed.
    QFile::setPermissions(path("locked"), QFile::ReadOwner | QFile::ExeOwner);
    Project project(open(path("chars/hero/hero.def")));
    ASSERT_TRUE(project);
    {
        // Root is not held back by permission bits, so the save runs as an ordinary user. The
        // block ends that before the permissions are changed back.
        const KVTest::OrdinaryUser user(folder.path());
        ASSERT_TRUE(user.held()) << user.failure();
        EXPECT_FALSE(project->saveAll(*KV::FileSystemArchive::instance(), path("locked"), true, nullptr));
    }
    // Entries of a folder without write permission cannot be removed, so it is restored before the
    // temporary folder is cleaned up.
    QFile::setPermissions(path("locked"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace
