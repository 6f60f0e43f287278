// The main file's engine version reaches the project's other files once its timer ran out.
#include "document/documenttest.h"

#include <QTextCursor>
#include <QTimer>

#include <gtest/gtest.h>

using namespace DocumentTest;

namespace {

// Checks how a changed engine version in a project's main file is passed on by a one-second
// single-shot timer. The fixture builds a project of three documents and looks up the main one's
// timer, which the tests find among the document's child objects. Edits go in through a cursor, so
// the document reacts as it does to typing. Nothing waits for the clock: a test stops the timer
// and emits its timeout itself, then compares the versions held by the documents' roots.
QTimer* versionTimer(MCodeDocument& doc)
{
    for (QTimer* timer : doc.findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (timer->isSingleShot() && timer->interval() == 1000)
            return timer;
    }
    return nullptr;
}

void type(QTextDocument& doc, const QString& text)
{
    // A cursor of its own puts the text at the very end, wherever other cursors of the document
    // stand.
    QTextCursor cursor(&doc);
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
}

class Versions : public testing::Test
{
protected:
    void SetUp() override
    {
        project = Project::create(main);
        project->addFile(other, KV::Project::Scripts);
        project->addFile(outside, KV::Project::Scripts);
        // Looked up after the project is set, so TearDown still has a project to release when the
        // assertion below fails.
        timer = versionTimer(*main);
        ASSERT_NE(timer, nullptr);
    }
    void TearDown() override { project->release(); }

    Document* main = new Document(MCodeFile::CharFile, QStringLiteral("[Info]\nname = \"a\""));
    Document* other = new Document(MCodeFile::StateFile, QStringLiteral("[Statedef 0]"));
    Document* outside = new Document(MCodeFile::CommandFile);
    Project* project = nullptr;
    QTimer* timer = nullptr;
};

TEST_F(Versions, ReachTheOtherFilesAfterTheTimer)
{
    // The leading line break is needed: the main text ends without one, and the key would
    // otherwise be glued to the name line.
    type(*main, QStringLiteral("\nmugenversion = 1.0"));
    EXPECT_EQ(main->root().version(), 0x02000000u);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(other->root().version(), 0u);

    // Zeroed here so that the single refresh expected below belongs to the timeout alone.
    ui().refreshes = 0;
    // Emitting the signal by hand does not end a running timer, so it is stopped first and cannot
    // fire a second time.
    timer->stop();
    QMetaObject::invokeMethod(timer, "timeout");
    EXPECT_EQ(other->root().version(), 0x02000000u);
    EXPECT_EQ(outside->root().version(), 0x02000000u);
    EXPECT_EQ(ui().jobLabels.last(), QStringLiteral("Reparsing... please wait!"));
    EXPECT_EQ(ui().job.maximum, 3u);
    EXPECT_EQ(ui().job.steps, 3u);
    EXPECT_EQ(ui().refreshes, 1);
    // The others' own timers end at once: they are no main file.
    QTimer* others = versionTimer(*other);
    ASSERT_NE(others, nullptr);
    EXPECT_TRUE(others->isActive());
    others->stop();
    QMetaObject::invokeMethod(others, "timeout");
    EXPECT_EQ(main->root().version(), 0x02000000u);
}

TEST_F(Versions, TypingKeepsTheCheckWaiting)
{
    main->setVersion(0x03000000);
    ASSERT_TRUE(timer->isActive());
    // The line break changes no version, yet the pending check must survive it with its interval
    // intact.
    type(*main, QStringLiteral("\n"));
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 1000);
    EXPECT_EQ(other->root().version(), 0u);
}

TEST_F(Versions, TypingStartsNoCheck)
{
    type(*main, QStringLiteral("\n; more"));
    EXPECT_FALSE(timer->isActive());
}

TEST(DocumentVersion, AProjectOfOneFileNeverChecks)
{
    auto* main = new Document(MCodeFile::CharFile);
    Project* project = Project::create(main);
    main->setVersion(0x03000000);
    EXPECT_FALSE(versionTimer(*main)->isActive());
    project->release();
}

TEST(DocumentVersion, ADocumentOutsideAProjectNeverChecks)
{
    Document doc(MCodeFile::CharFile);
    doc.setVersion(0x03000000);
    EXPECT_FALSE(versionTimer(doc)->isActive());
}

} // namespace
