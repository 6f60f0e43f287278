// Change listeners: what they hear of the single-instance blocks, when, and with which
// nodes.
#include "document/documenttest.h"

#include "nodes/mgroup.h"
#include "nodes/msingletongroup.h"
#include "nodes/mvalue.h"

#include "support/kvtest.h"

#include "kv/archive/filesystemarchive.h"

#include <QCoreApplication>
#include <QTextBlock>
#include <QTextCursor>

#include <gtest/gtest.h>

using namespace DocumentTest;

namespace {

const MCodeDocument::ChangeReason Added = MCodeDocument::ValueAdded;
const MCodeDocument::ChangeReason Changed = MCodeDocument::ValueChanged;
const MCodeDocument::ChangeReason Removed = MCodeDocument::ValueRemoved;

// Builds the expected entry from words, so a test compares the same keyword ids that the nodes
// carry.
Report report(MCodeDocument::ChangeReason reason, const char* block, const char* value, const char* text)
{
    return {reason, key(block), key(value), QString::fromUtf8(text)};
}

void replaceLine(QTextDocument& doc, int line, const QString& text)
{
    QTextCursor cursor(doc.findBlockByNumber(line));
    // The selection stops before the line break, so the following lines keep their numbers as long
    // as the new text has no break of its own.
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(text);
}

void deleteLine(QTextDocument& doc, int line)
{
    QTextCursor cursor(doc.findBlockByNumber(line));
    // Selecting up to the start of the next line takes the line break along, so later lines move
    // up by one. On the last line the cursor can't move, and nothing is deleted.
    cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

TEST(DocumentListeners, TypedSetterOnTheLightHouseStage)
{
    Document doc(MCodeFile::StageFile);
    ASSERT_TRUE(doc.fromFile(*KV::FileSystemArchive::instance(),
                             KVTest::fixturePath(QStringLiteral("stages/LightHouse1.1.def")), 0, nullptr));
    const quint32 camera = key("Camera");
    const quint32 boundleft = key("boundleft");
    // Writing 0 with 0 as the last argument leaves no boundleft line, so the listener below starts
    // with nothing to report.
    doc.changeIntValue(camera, boundleft, 0, 0);
    ASSERT_EQ(doc.group(camera)->valueFromKeyInt(boundleft), nullptr);

    Listener listener(doc, {{camera, boundleft}});
    EXPECT_TRUE(listener.reports.isEmpty());
    doc.changeIntValue(camera, boundleft, -85, 0);
    doc.changeIntValue(camera, boundleft, -120, 0);
    doc.changeIntValue(camera, boundleft, 0, 0);
    // The removal carries -120, the value that the line held last, and not the 0 that was written
    // to remove it.
    EXPECT_EQ(listener.reports, (QVector<Report>{report(Added, "Camera", "boundleft", "-85"),
                                                 report(Changed, "Camera", "boundleft", "-120"),
                                                 report(Removed, "Camera", "boundleft", "-120")}));
}

class StageListeners : public testing::Test
{
protected:
    // Lines count from 0: [Camera] is 0, the two startx lines are 1 and 2, starty is 3, [BGdef] is
    // 4, [BG a] is 5 and its start is 6. The tests address lines by these numbers.
    Document doc{MCodeFile::StageFile,
                 QStringLiteral("[Camera]\nstartx = 1\nstartx = 2\nstarty = 3\n[BGdef]\n[BG a]\nstart = 4, 5")};
};

TEST_F(StageListeners, ExistingValuesAreReportedAtOnce)
{
    Listener listener(doc, {{key("Camera"), key("startx")}});
    // Registration reports both duplicates in document order, unlike later edits, which are
    // reported for the line in force alone.
    EXPECT_EQ(listener.reports, (QVector<Report>{report(Added, "Camera", "startx", "1"),
                                                 report(Added, "Camera", "startx", "2")}));
}

TEST_F(StageListeners, OnlyTheLineInForceIsReported)
{
    Listener listener(doc, {{key("Camera"), key("startx")}});
    // Drops the reports made at registration, so that what follows comes from the edits.
    listener.reports.clear();
    doc.value(1)->setValue(9);
    EXPECT_TRUE(listener.reports.isEmpty());
    doc.value(2)->setValue(8);
    EXPECT_EQ(listener.reports, QVector<Report>{report(Changed, "Camera", "startx", "8")});
}

TEST_F(StageListeners, RemovingTheLastOfDuplicatesChangesToTheEarlierOne)
{
    Listener listener(doc, {{key("Camera"), key("startx")}});
    listener.reports.clear();
    deleteLine(doc, 2);
    EXPECT_EQ(listener.reports, QVector<Report>{report(Changed, "Camera", "startx", "1")});
    deleteLine(doc, 1);
    EXPECT_EQ(listener.reports.last(), report(Removed, "Camera", "startx", "1"));
}

TEST_F(StageListeners, OwnersAndDoubleItems)
{
    // An item given twice is reported twice. The second listener shares the key but has another
    // owner, so deleting it must leave both registrations of the first in place.
    Listener twice(doc, {{key("Camera"), key("starty")}, {key("Camera"), key("starty")}});
    auto* gone = new Listener(doc, {{key("Camera"), key("starty")}});
    delete gone;
    twice.reports.clear();
    doc.value(3)->setValue(5);
    EXPECT_EQ(twice.reports, (QVector<Report>{report(Changed, "Camera", "starty", "5"),
                                              report(Changed, "Camera", "starty", "5")}));
}

TEST_F(StageListeners, BackgroundElementsAreNeverReported)
{
    ASSERT_NE(doc.block(5), nullptr);
    ASSERT_NE(doc.value(6), nullptr);
    // Registers for start under the keys of both [BG a] and [BGdef]; neither may match an edit
    // inside the background element.
    Listener listener(doc, {{doc.block(5)->key(), doc.value(6)->key()}, {doc.block(4)->key(), doc.value(6)->key()}});
    doc.value(6)->setValue(QPoint(7, 8));
    EXPECT_TRUE(listener.reports.isEmpty());
}

TEST_F(StageListeners, ADeletedHeaderIsToldThroughACopy)
{
    Listener listener(doc, {{key("Camera"), key("starty")}});
    listener.reports.clear();
    // Without its header the starty line belongs to no block, yet the callback still reads the key
    // and value of both nodes.
    deleteLine(doc, 0);
    ASSERT_EQ(listener.reports.size(), 1);
    EXPECT_EQ(listener.reports[0], report(Removed, "Camera", "starty", "3"));
}

TEST_F(StageListeners, NoticesWaitForTheEndOfTheEdit)
{
    // A listener that writes another value while it hears of one: the edit it makes is
    // parsed like any other, and the values it reads are the document's.
    const quint32 camera = key("Camera");
    QVector<Report> heard;
    // The address of heard serves as the owner, the same token that unlistenToChanges() takes
    // below.
    doc.listenToChanges(
        {{camera, key("starty")}, {camera, key("boundleft")}},
        [&](MCodeDocument::ChangeReason reason, const MSingletonGroup* group, const MValue* value) {
            heard.append({reason, group->key(), value->key(), value->asString()});
            // Reacting to a changed starty alone keeps the nested edit from setting off another:
            // the boundleft notice it causes fails this test.
            if (value->key() == key("starty") && reason == Changed)
                doc.changeIntValue(camera, key("boundleft"), value->asInt() * 10, 0);
        },
        &heard);
    heard.clear();
    replaceLine(doc, 3, QStringLiteral("starty = 6"));
    EXPECT_EQ(heard, (QVector<Report>{report(Changed, "Camera", "starty", "6"),
                                      report(Added, "Camera", "boundleft", "60")}));
    EXPECT_EQ(doc.toPlainText(),
              QStringLiteral("[Camera]\nboundleft = 60\nstartx = 1\nstartx = 2\nstarty = 6\n[BGdef]\n[BG a]\nstart = 4, 5"));
    ASSERT_NE(doc.value(1), nullptr);
    EXPECT_EQ(doc.value(1)->asInt(), 60);
    // The fixture's document outlives this function, and the callback refers to its locals, so it
    // has to be unregistered before they go.
    doc.unlistenToChanges(&heard);
}

TEST_F(StageListeners, ARemovedValueIsACopyThatOutlivesNoLine)
{
    // The line goes in the middle of a re-parse; the listener still reads a whole value.
    QString seen;
    doc.listenToChanges(
        {{key("Camera"), key("starty")}},
        [&](MCodeDocument::ChangeReason reason, const MSingletonGroup* group, const MValue* value) {
            if (reason == Removed)
                seen = group->name() + QLatin1Char(' ') + value->name() + QLatin1Char(' ') + value->asString();
        },
        &seen);
    // Turns the starty line into a header, which removes the value without removing the line.
    replaceLine(doc, 3, QStringLiteral("[Music]"));
    EXPECT_EQ(seen, QStringLiteral("Camera starty 3"));
    doc.unlistenToChanges(&seen);
}

TEST_F(StageListeners, AReparseWithoutAnEditIsDeliveredFromTheEventLoop)
{
    Listener listener(doc, {{key("Camera"), key("starty")}});
    listener.reports.clear();
    doc.reparse();
    // No edit ends here to trigger delivery, so the queued notices need a turn of the event loop.
    // The re-parse replaces the nodes, so the unchanged 3 is heard as removed and then added.
    QCoreApplication::processEvents();
    EXPECT_EQ(listener.reports, (QVector<Report>{report(Removed, "Camera", "starty", "3"),
                                                 report(Added, "Camera", "starty", "3")}));
}

} // namespace
