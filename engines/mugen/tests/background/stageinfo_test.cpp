// The stage info listener over real stages, edits and document switches.
#include "background/mstageinfolistener.h"
#include "background/mstagesettings.h"
#include "document/mcodedocument.h"

#include "support/askinginterface.h"
#include "support/kvtest.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextBlock>
#include <QTextCursor>

#include <gtest/gtest.h>

namespace {

// Gives KVTest::sourcePath() as the resource folder, so the descriptor is read from the source
// tree and not from an installed copy.
class Resources : public KVTest::AskingInterface
{
public:
    QString resourcePath() const override { return KVTest::sourcePath(); }
};

// The engine parser reads its descriptor from the published interface's resource folder
// when a document takes it: the interface must be there before the first document, or that
// document knows no parameter but the built-in ones (localcoord) and reports nothing else.
MCodeDocument* newDocument(MCodeFile::FileType kind)
{
    // A function-local static is built on the first call, ahead of the document on the next line,
    // and lives until the program ends, so documents made here find it in place.
    static Resources published;
    return new MCodeDocument(kind);
}

// Holds one parsed document for the length of a scope. Where a listener is declared after its
// Stage it is destroyed first, while the document still exists.
struct Stage
{
    explicit Stage(MCodeFile::FileType kind) : document(newDocument(kind))
    {
        // The options are set before reparse() so that this one pass already runs with all three
        // of them.
        document->setOption(QStringLiteral("highlightCode"), true);
        document->setOption(QStringLiteral("parseCode"), true);
        document->setOption(QStringLiteral("modelCode"), true);
        document->reparse();
    }
    ~Stage() { document->release(); }
    MCodeDocument* document;
};

// Has the shape of the listener's changedCallback: changedCallbackData comes back as the untyped
// pointer, which must point to an int.
void countCall(void* calls)
{
    ++*static_cast<int*>(calls);
}

// Removes the first line that begins with the text, together with its line break. The end position
// exists only when another block follows, so the texts used here end in a line break, which gives
// them an empty last block.
void deleteLineStarting(MCodeDocument* document, const QString& start)
{
    for (QTextBlock b = document->begin(); b.isValid(); b = b.next()) {
        if (b.text().startsWith(start)) {
            QTextCursor cursor(b);
            cursor.setPosition(b.position() + b.length(), QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
            // One line per call: the removal changes the blocks the loop walks, so it stops here.
            return;
        }
    }
}

MCodeDocument* lightHouse(Stage& stage)
{
    // Latin-1 turns each byte into one character, so no byte of the file can fail to decode. If
    // the file does not open, the document stays as it was.
    QFile file(KVTest::fixturePath(QStringLiteral("stages/LightHouse1.1.def")));
    if (file.open(QIODevice::ReadOnly))
        stage.document->fromString(QString::fromLatin1(file.readAll()));
    return stage.document;
}

TEST(StageInfo, LightHouseSize)
{
    Stage stage(MCodeFile::StageFile);
    MStageSettings settings;
    settings.loadDefaults(MStageSettings::AllValues);
    MStageInfoListener listener;
    listener.setDocument(lightHouse(stage), &settings);
    EXPECT_EQ(settings.localSize, QSize(640, 480));
}

TEST(StageInfo, LightHouseStarts)
{
    Stage stage(MCodeFile::StageFile);
    MStageSettings settings;
    MStageInfoListener listener;
    listener.setDocument(lightHouse(stage), &settings);
    // Results arrive in two places: the offset and the player starts on the listener itself, the
    // camera bounds in the settings handed to setDocument().
    EXPECT_EQ(listener.zOffset, 445);
    EXPECT_EQ(listener.p1StartX, -170);
    EXPECT_EQ(listener.p2StartX, 170);
    EXPECT_EQ(settings.boundLeft, -85);
}

TEST(StageInfo, EditsAndSwitches)
{
    Stage stage(MCodeFile::StageFile);
    stage.document->fromString(QStringLiteral("[Camera]\nboundleft = -85\n[StageInfo]\nzoffset = 445\n"));
    MStageSettings settings;
    settings.loadDefaults(MStageSettings::AllValues);
    MStageInfoListener listener;
    int calls = 0;
    // The callback is set before setDocument(), so the calls made while attaching are counted as
    // well.
    listener.changedCallback = countCall;
    listener.changedCallbackData = &calls;
    listener.setDocument(stage.document, &settings);
    EXPECT_EQ(listener.zOffset, 445);
    EXPECT_EQ(settings.boundLeft, -85);
    EXPECT_EQ(calls, 3);

    // A line that goes brings the default back, not the value the listener started from.
    deleteLineStarting(stage.document, QStringLiteral("zoffset"));
    // Pending events run before the value is read, so that work the edit has put off is done.
    QCoreApplication::processEvents();
    // 190 is the default and 445 the value first read, so a listener that kept the old value or
    // restored it would fail here.
    EXPECT_EQ(listener.zOffset, 190);
    deleteLineStarting(stage.document, QStringLiteral("boundleft"));
    QCoreApplication::processEvents();
    EXPECT_EQ(settings.boundLeft, -75);

    // The next stage starts from the defaults of what it does not say.
    Stage small(MCodeFile::StageFile);
    small.document->fromString(QStringLiteral("[Camera]\nstartx = 40\n[PlayerInfo]\np1startx = -5\n"));
    // A planted value that is neither the default nor in the next stage: if the switch left the
    // field alone, the 3 would still be there below.
    listener.zOffset = 3;
    calls = 0;
    listener.setDocument(small.document, &settings);
    // The new stage sets only startx and p1startx. The other fields checked here must come from
    // the defaults, not from the first stage or from the planted 3.
    EXPECT_EQ(settings.startX, 40);
    EXPECT_EQ(listener.p1StartX, -5);
    EXPECT_EQ(listener.p2StartX, 0);
    EXPECT_EQ(listener.zOffset, 190);
    EXPECT_EQ(listener.zOffsetLink, -1);
    EXPECT_EQ(calls, 3);
    calls = 0;
    // The second stage is declared after the listener and so is destroyed before it; the listener
    // is detached first. Detaching makes no call back.
    listener.setDocument(nullptr, nullptr);
    EXPECT_EQ(calls, 0);
}

TEST(StageInfo, AnEarlierLineTakesOver)
{
    Stage stage(MCodeFile::StageFile);
    stage.document->fromString(QStringLiteral("[StageInfo]\nzoffset = 100\nzoffset = 200\n"));
    MStageSettings settings;
    MStageInfoListener listener;
    listener.setDocument(stage.document, &settings);
    EXPECT_EQ(listener.zOffset, 200);
    // The value is part of the search text because plain "zoffset" would match the line with 100
    // first. With the later line gone the earlier one counts again: 100, not the default 190.
    deleteLineStarting(stage.document, QStringLiteral("zoffset = 200"));
    QCoreApplication::processEvents();
    EXPECT_EQ(listener.zOffset, 100);
}

// Inserts text as one paste or one character at a time. The cursor ends behind what it inserted,
// so the characters follow each other, and running the events after each one makes the document
// pass through every half-written state, such as "[", "[C" and "[Ca".
void typeAt(MCodeDocument* document, int position, const QString& text, bool charByChar)
{
    QTextCursor cursor(document);
    cursor.setPosition(position);
    if (!charByChar) {
        cursor.insertText(text);
        return;
    }
    for (QChar c : text) {
        cursor.insertText(QString(c));
        QCoreApplication::processEvents();
    }
}

// Blocks written above, between or below the followed blocks leave their values alone.
TEST(StageInfo, BlocksWrittenAroundKeepTheValues)
{
    struct Case
    {
        const char* label;
        // Block number, from 0, that the text is written in front of. In the text below 0 is
        // [StageInfo] and 3 is [PlayerInfo], so 3 falls between the two followed sections.
        int line;
        const char* text;
        bool charByChar;
    };
    const Case cases[] = {
        {"camera above, pasted", 0, "[Camera]\nstartx = 40\n", false},
        {"camera above, typed", 0, "[Camera]\nstartx = 40\n", true},
        {"camera between, typed", 3, "[Camera]\nstartx = 40\n", true},
        {"element above, typed", 0, "[BGDef]\n[BG a]\nstartx = 40\n", true},
    };
    for (const Case& c : cases) {
        Stage stage(MCodeFile::StageFile);
        stage.document->fromString(QStringLiteral("[StageInfo]\nzoffset = 445\nlocalcoord = 640, 480\n"
                                                  "[PlayerInfo]\np1startx = -170\n"));
        MStageSettings settings;
        settings.loadDefaults(MStageSettings::AllValues);
        MStageInfoListener listener;
        listener.setDocument(stage.document, &settings);
        typeAt(stage.document, stage.document->findBlockByNumber(c.line).position(), QString::fromLatin1(c.text),
               c.charByChar);
        QCoreApplication::processEvents();
        EXPECT_EQ(listener.zOffset, 445) << c.label;
        EXPECT_EQ(settings.localSize, QSize(640, 480)) << c.label;
        EXPECT_EQ(listener.p1StartX, -170) << c.label;
        const bool camera = QByteArray(c.text).startsWith("[Camera]");
        // In the last case startx belongs to the element [BG a], not to the camera, so the
        // camera's startX must stay 0.
        EXPECT_EQ(settings.startX, camera ? 40 : 0) << c.label;
    }
}

TEST(StageInfo, ScreenpacksGiveOnlyTheirSize)
{
    Stage motif(MCodeFile::MotifFile);
    motif.document->fromString(QStringLiteral("[Info]\nlocalcoord = 640, 480\n[Camera]\nstartx = 40\n"));
    MStageSettings settings;
    MStageInfoListener listener;
    listener.setDocument(motif.document, &settings);
    // The size is taken from [Info] in a screenpack. The [Camera] section is there to show that
    // its startx is ignored for this kind of file.
    EXPECT_EQ(settings.localSize, QSize(640, 480));
    EXPECT_EQ(settings.startX, 0);
}

} // namespace
