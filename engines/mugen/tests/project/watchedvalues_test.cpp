/*
 * Opens small definition files as projects and checks the values read from their text. The first
 * two tests then rewrite or blank single lines of the main document and read the values again
 * without reopening, down to the fallbacks for missing entries. Their edits build on each other,
 * so the order of the steps matters.
 */
#include "support/projectfixture.h"

#include "document/mcodedocument.h"
#include "project/mproject.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Project = std::unique_ptr<MProject, ProjectTest::ProjectDeleter>;

class WatchedValues : public ::testing::Test
{
protected:
    // Gives null when the file can't be created, which the tests assert on; otherwise the caller
    // owns the project.
    MProject* openText(const char* name, const QByteArray& text)
    {
        const QString path = folder.filePath(QString::fromLatin1(name));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return nullptr;
        file.write(text);
        file.close();
        return ProjectTest::open(path);
    }

    // Replaces line `line` (from 0) of the main document.
    static void setLine(MProject& project, int line, const QString& text)
    {
        // The selection stops before the line break, so an empty text leaves a blank line and the
        // numbers of later lines still hold.
        QTextCursor cursor(project.mainDocument()->findBlockByNumber(line));
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        cursor.insertText(text);
    }

    QTemporaryDir folder;
};

TEST_F(WatchedValues, TheNameFollowsTheInfoBlock)
{
    Project project(openText("fighter.def", "[Info]\nname = \"Kay\"\ndisplayname = \"Kay D\"\n[Files]\n"));
    ASSERT_TRUE(project);
    EXPECT_EQ(project->name(), QStringLiteral("Kay"));
    QSignalSpy renamed(project.get(), &KV::Project::nameChanged);
    setLine(*project, 1, QStringLiteral("name = \"Jay\""));
    EXPECT_EQ(project->name(), QStringLiteral("Jay"));
    EXPECT_GE(renamed.count(), 1);
    // The semicolon turns the entry into a comment, so displayname takes over; with that blanked
    // too, the file's base name is left.
    setLine(*project, 1, QStringLiteral(";name = \"Jay\""));
    EXPECT_EQ(project->name(), QStringLiteral("Kay D"));
    setLine(*project, 2, QString());
    EXPECT_EQ(project->name(), QStringLiteral("fighter"));
}

TEST_F(WatchedValues, AStageFollowsItsScaleAndCoordinates)
{
    Project project(openText("arena.def", "[Info]\nname = \"Arena\"\n[Camera]\nstartx = 0\n"
                                          "[StageInfo]\nxscale = 2\nyscale = 0.5\nlocalcoord = 640,360\n"));
    ASSERT_TRUE(project);
    ASSERT_EQ(project->type(), MProject::Stage);
    EXPECT_EQ(project->scale(), qMakePair(2.0, 0.5));
    EXPECT_EQ(project->localCoord(), qMakePair(640, 360));
    setLine(*project, 5, QStringLiteral("xscale = 3"));
    EXPECT_EQ(project->scale(), qMakePair(3.0, 0.5));
    // Without localcoord the default 320 by 240 applies; a missing yscale likewise gives 1 while
    // the edited xscale stays 3.
    setLine(*project, 7, QString());
    EXPECT_EQ(project->localCoord(), qMakePair(320, 240));
    setLine(*project, 6, QString());
    EXPECT_EQ(project->scale(), qMakePair(3.0, 1.0));
}

TEST_F(WatchedValues, AStageWithCoordinatesInItsInfoBlockStaysAStage)
{
    // Both blocks set localcoord: the [StageInfo] pair wins over the [Info] one.
    Project project(openText("lc.def", "[Info]\nname = \"LC\"\nlocalcoord = 640,480\n[Camera]\nstartx = 0\n"
                                       "[StageInfo]\nlocalcoord = 800,600\n[BGdef]\nspr = lc.sff\n"));
    ASSERT_TRUE(project);
    EXPECT_EQ(project->type(), MProject::Stage);
    EXPECT_EQ(project->localCoord(), qMakePair(800, 600));
}

} // namespace
