/*
 * Drives a real CodeEditor through mouse, keyboard and public calls, and checks what it shows:
 * scrolling, parenthesis highlights, the side area, folding, completion, pointer shape and marks.
 * The fixture makes a document and an editor for each of its tests; show() loads the text,
 * attaches the document and sizes the window to a known number of lines, and has to run before
 * positions are measured. Highlights computed by a timer need the event loop, so those tests wait
 * with qWaitFor. Lines count from 0 in blocks and from 1 in marks.
 */
#include "codeeditor/editortestdocument.h"

#include "kv/codeeditor/blockshading.h"
#include "kv/codeeditor/codeeditor.h"
#include "kv/codeeditor/codeeditorextraarea.h"
#include "kv/code/codeblockdata.h"
#include "kv/code/codemark.h"
#include "kv/code/textcodecs.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFontDatabase>
#include <QFontInfo>
#include <QIcon>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

#include <gtest/gtest.h>

namespace {

// A plain mouse move without buttons, delivered at once.
void moveMouse(QWidget* widget, const QPoint& pos)
{
    QMouseEvent move(QEvent::MouseMove, pos, widget->mapToGlobal(pos), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &move);
}

// Both %1 take the same number, and there is no line break at the end, so the document has exactly
// `count` blocks: numberedLines(300) ends with block 299.
QString numberedLines(int count)
{
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << QStringLiteral("k%1 = %1").arg(i);
    return lines.join(QLatin1Char('\n'));
}

// Opens the view geometry the tests measure.
class TestEditor : public KV::CodeEditor
{
public:
    using QAbstractScrollArea::viewportMargins;
    using QPlainTextEdit::blockBoundingGeometry;
    using QPlainTextEdit::blockBoundingRect;
    using QPlainTextEdit::contentOffset;
    using QPlainTextEdit::firstVisibleBlock;
};

class CodeEditorTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        KV::TextCodecs::initialize();
        // The view is measured in one font file whatever fonts the machine has: the editor and
        // the highlighting ask for "Courier", which other fonts lay out taller than its metrics.
        const int font = QFontDatabase::addApplicationFont(
            QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"));
        // value(0) gives an empty name when the font file could not be loaded; the check in
        // SetUp() then stops the test with a message.
        QFont::insertSubstitution(QStringLiteral("Courier"), QFontDatabase::applicationFontFamilies(font).value(0));
    }

    void SetUp() override
    {
        doc = new EditorTestDocument;
        editor = new TestEditor;
        editor->setFont(QFont(QStringLiteral("Courier"), 10));
        // A fatal failure in SetUp() keeps the test body from running, so no geometry is measured
        // in another font.
        ASSERT_EQ(QFontInfo(editor->font()).family(), QStringLiteral("DejaVu Sans Mono"))
            << "fonts-dejavu-core is missing";
    }
    void TearDown() override
    {
        delete editor;
        doc->release();
    }

    void show(const QString& text, int visibleLines = 20)
    {
        doc->fromString(text);
        editor->setDocument(doc);
        const int lineHeight = QFontMetrics(editor->font()).height();
        editor->resize(400, 400);
        editor->show();
        editor->activateWindow();
        editor->setFocus();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(editor));
        // The editor is taller than its viewport by its frame, so the height is corrected by the
        // difference. With a line height of 16, 20 lines want 20 * 16 + 8 = 328; if the viewport
        // has 398 of the editor's 400 pixels, the editor becomes 400 + 328 - 398 = 330 high. The
        // extra half line keeps rounding from costing a whole line.
        const int wanted = visibleLines * lineHeight + lineHeight / 2;
        editor->resize(400, editor->height() + wanted - editor->viewport()->height());
    }

    // The middle of line `n` in viewport (and side-area) coordinates.
    int lineY(int n) const
    {
        // Block geometry is relative to the scrolled content; adding the content offset turns it
        // into widget coordinates, so the result holds only until the next scroll.
        return int(editor->blockBoundingGeometry(block(n)).translated(editor->contentOffset()).center().y());
    }

    QWidget* extraArea() const
    {
        // The side area is a direct child of the editor. It is found by its type, and the result
        // is null if there is none.
        for (QWidget* w : editor->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (dynamic_cast<KV::CodeEditorExtraArea*>(w))
                return w;
        }
        return nullptr;
    }

    QTextBlock block(int n) const { return doc->findBlockByNumber(n); }

    EditorTestDocument* doc = nullptr;
    TestEditor* editor = nullptr;
};

TEST_F(CodeEditorTest, NewEditorAdjustsFourFormattingFields)
{
    // A default record for comparison: its blockRangeColor is invalid, while the editor's own copy
    // has the palette's base colour.
    const KV::CodeEditor::SyntaxFormatting record;
    const KV::CodeEditor::SyntaxFormatting& f = editor->syntaxFormatting();
    EXPECT_EQ(QColor(Qt::red), f.parenFormat.foreground().color());
    EXPECT_EQ(QColor(Qt::magenta), f.mismatchFormat.background().color());
    EXPECT_EQ(QColor(Qt::magenta).lighter(190), f.parenRangeFormat.background().color());
    EXPECT_EQ(editor->palette().color(QPalette::Base), f.blockRangeColor);
    EXPECT_FALSE(record.blockRangeColor.isValid());
    EXPECT_EQ(QColor(Qt::yellow).lighter(160), f.lineColor);
    EXPECT_TRUE(f.markChanges && f.lineNumbers && f.codeMarks && f.foldingMarkers && f.parenMatching);
    EXPECT_FALSE(f.highlightBlocks);
}

TEST_F(CodeEditorTest, SetCurrentLineScrollsByLineType)
{
    struct Case
    {
        unsigned line;
        KV::CodeEditor::LineType type;
        // The block the cursor enters first, beyond the target, so that coming back scrolls the
        // target to its place. With 30 lines shown, LineTop goes 30 further (100 to 130) and
        // LineCenter 15 (115). Past the end it stops at the last block: 290 + 30 gives 299.
        int firstVisited;
        int topLine; // -1: not checked
    };
    const Case cases[] = {
        {100, KV::CodeEditor::LineTop, 130, 100},
        {100, KV::CodeEditor::LineCenter, 115, -1},
        {290, KV::CodeEditor::LineTop, 299, -1},
        {0, KV::CodeEditor::LineTop, 0, 0},
        {5000, KV::CodeEditor::LineTop, 299, -1},
    };
    show(numberedLines(300), 30);
    ASSERT_EQ(30u, editor->displayedLineCount());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        editor->verticalScrollBar()->setValue(0);
        // Each case starts from the top with the cursor at 0. This is done before connecting, so
        // the reset itself is not recorded in `visited`.
        editor->setTextCursor(QTextCursor(doc));
        QList<int> visited;
        auto connection = QObject::connect(editor, &QPlainTextEdit::cursorPositionChanged,
                                           [&] { visited << editor->textCursor().blockNumber(); });
        editor->setCurrentLine(c.line, c.type);
        QObject::disconnect(connection);
        EXPECT_EQ(qMin(c.line, 299u), unsigned(editor->textCursor().blockNumber()));
        EXPECT_EQ(0, editor->textCursor().positionInBlock());
        if (c.line != 0)
            ASSERT_FALSE(visited.isEmpty());
        if (!visited.isEmpty())
            EXPECT_EQ(c.firstVisited, visited.first());
        if (c.topLine >= 0)
            EXPECT_EQ(c.topLine, editor->firstVisibleBlock().blockNumber());
    }
    // LineCenter from the top leaves the line in the middle of the view.
    editor->verticalScrollBar()->setValue(0);
    editor->setCurrentLine(100, KV::CodeEditor::LineCenter);
    EXPECT_EQ(100 - 15 + 1, editor->firstVisibleBlock().blockNumber());
}

TEST_F(CodeEditorTest, LinePosRoundTrips)
{
    show(numberedLines(200));
    QSignalSpy cursorChanged(editor, &KV::CodeEditor::cursorChanged);
    KV::CodeEditor::LinePos pos;
    pos.line = 120;
    pos.column = 3;
    pos.scroll = 110;
    editor->setCurrentLine(pos);
    const KV::CodeEditor::LinePos back = editor->currentLine();
    EXPECT_EQ(120, back.line);
    EXPECT_EQ(3, back.column);
    EXPECT_EQ(110, back.scroll);
    ASSERT_FALSE(cursorChanged.isEmpty());
    // The signal packs the position into a point: x is the line and y the column.
    EXPECT_EQ(QPoint(120, 3), cursorChanged.last().first().toPoint());
}

struct Range
{
    int start;
    int end;
};

// The selections the parenthesis highlight shows, in order.
QList<Range> parenSelections(const KV::CodeEditor& editor)
{
    QList<Range> out;
    for (const QTextEdit::ExtraSelection& s : editor.extraSelections()) {
        // Full-width selections colour whole lines rather than parentheses.
        if (s.format.hasProperty(QTextFormat::FullWidthSelection))
            continue;
        out.append({s.cursor.selectionStart(), s.cursor.selectionEnd()});
    }
    return out;
}

TEST_F(CodeEditorTest, ParenthesesMatchByDepth)
{
    struct Case
    {
        const char* name;
        const char* text;
        // A position between characters. In "a = (1)(2)", 7 lies after the first ")" and before
        // the second "(", so both pairs are expected.
        int cursor;
        // Three ranges for a pair: from the opening to the closing parenthesis, then each of the
        // two alone. "( with ]" is listed in the same way, since the ranges say nothing about the
        // colours used for a mismatch.
        QList<Range> expected;
    };
    const Case cases[] = {
        // A closing parenthesis whose opening one is three lines up.
        {"three lines up", "a = (1\nb = 2\nc = 3\nd = 4)", 25, {{4, 25}, {4, 5}, {24, 25}}},
        {"unmatched", "a = (1\nb = 2", 4, {}},
        {"( with ]", "a = (1]", 4, {{4, 7}, {4, 5}, {6, 7}}},
        {")( twice", "a = (1)(2)", 7, {{4, 7}, {4, 5}, {6, 7}, {7, 10}, {7, 8}, {9, 10}}},
        {"nested", "a = ((1))", 4, {{4, 9}, {4, 5}, {8, 9}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        show(QString::fromLatin1(c.text));
        QTextCursor cursor(doc);
        cursor.setPosition(c.cursor);
        editor->setTextCursor(cursor);
        editor->setCurrentLine(editor->currentLine());
        QList<Range> got;
        const bool expectAny = !c.expected.isEmpty();
        // Ends as soon as a highlight appears. When none is expected it ends at once, and the
        // fixed wait below does the checking.
        QTest::qWaitFor([&] {
            got = parenSelections(*editor);
            return expectAny ? !got.isEmpty() : true;
        });
        // An empty result must hold after the timer ran too.
        QTest::qWaitFor([&] { return false; }, 80);
        got = parenSelections(*editor);
        ASSERT_EQ(c.expected.size(), got.size());
        for (int i = 0; i < got.size(); ++i) {
            EXPECT_EQ(c.expected.at(i).start, got.at(i).start) << i;
            EXPECT_EQ(c.expected.at(i).end, got.at(i).end) << i;
        }
    }
}

TEST_F(CodeEditorTest, SwitchingDocumentsDropsTheParenthesisHighlight)
{
    show(QStringLiteral("a = (1)"));
    QTextCursor cursor(doc);
    cursor.setPosition(4);
    editor->setTextCursor(cursor);
    editor->setCurrentLine(editor->currentLine());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !parenSelections(*editor).isEmpty(); }));
    editor->setDocument(nullptr);
    // There is no wait here: the old ranges must be gone as soon as the document is, as their
    // positions mean nothing in an empty editor.
    EXPECT_TRUE(parenSelections(*editor).isEmpty());
    EXPECT_TRUE(editor->toPlainText().isEmpty());
    editor->setDocument(doc);
    EXPECT_EQ(QStringLiteral("a = (1)"), editor->toPlainText());
}

TEST_F(CodeEditorTest, DocumentReleasedWhileShown)
{
    show(QStringLiteral("a = (1)"));
    auto* other = new EditorTestDocument;
    other->fromString(QStringLiteral("[A]\nb = (2)"));
    editor->setDocument(other);
    editor->toggleBlockVisible(other->begin());
    // The test gives up its reference while the editor still shows the document, and doesn't use
    // the pointer afterwards. Painting, a key press, a cursor move and 80 ms of timers must then
    // work before the fixture's document is put back.
    other->release();
    EXPECT_FALSE(editor->grab().isNull());
    QTest::keyClick(editor, 'x');
    editor->setCurrentLine(editor->currentLine());
    QTest::qWaitFor([] { return false; }, 80);
    editor->setDocument(doc);
    EXPECT_EQ(QStringLiteral("a = (1)"), editor->toPlainText());
}

TEST_F(CodeEditorTest, SideAreaWidthFollowsDigitsAndColumns)
{
    struct Case
    {
        int lines;
        bool marks;
        bool folding;
        bool numbers;
    };
    const Case cases[] = {
        {5, true, true, true},      {99, true, true, true},   {100, true, true, true},
        {12345, true, true, true},  {100, false, true, true}, {100, true, false, true},
        {100, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        show(numberedLines(c.lines));
        KV::CodeEditor::SyntaxFormatting f = editor->syntaxFormatting();
        f.codeMarks = c.marks;
        f.foldingMarkers = c.folding;
        f.lineNumbers = c.numbers;
        editor->setSyntaxFormatting(f);
        editor->setDocument(doc);
        // Measured in the side area's own font, since that is what its numbers are drawn with.
        const QFontMetrics fm(extraArea()->font());
        const int ls = fm.lineSpacing();
        const int digits = QString::number(c.lines).size();
        // At least two digits are reserved, so 5 and 99 lines need the same width and 100 lines
        // need more. With a digit width of 8 and a line spacing of 15, 12345 lines take 5 * 8 + 4
        // = 44 for the numbers, 15 for the marks and 15 + 1 + 1 = 17 for the fold boxes, 76 in
        // total.
        int expected = c.numbers ? qMax(2, digits) * fm.horizontalAdvance(QLatin1Char('9')) + 4 : 4;
        expected += c.marks ? ls : 2;
        // Rounding the spacing up to an even number and adding one gives an odd width: 15 and 16
        // both give 17. An odd width has a middle pixel.
        expected += c.folding ? ls + ls % 2 + 1 : 0;
        EXPECT_EQ(expected, editor->viewportMargins().left());
        EXPECT_EQ(expected, extraArea()->sizeHint().width());
    }
}

TEST(CodeEditorExtraArea, AutoScrollSpeedsUpWithDistance)
{
    struct Case
    {
        int y;
        // 4900 divided by the square of the distance in whole numbers, but at most 100. For y = -9
        // the distance is 208 - 200 = 8, giving 4900 / 64 = 76; for -8 it is 7, giving exactly
        // 100. Inside the area, at y = 100, the distance is -100 and the interval stays at 100.
        int interval;
    };
    // Area 200 pixels high: distance = max(y, 199 - y) - 200.
    const Case cases[] = {{-1, 100}, {-8, 100}, {-9, 4900 / 64}, {-30, 4900 / 841}, {210, 49},
                          {215, 4900 / 225}, {100, 100}};
    for (const Case& c : cases)
        EXPECT_EQ(c.interval, KV::CodeEditorExtraArea::autoScrollInterval(c.y, 200)) << c.y;
}

TEST_F(CodeEditorTest, MarkRequestedOnlyWhenReleasedOnThePressedLine)
{
    show(numberedLines(40));
    QSignalSpy requested(editor, &KV::CodeEditor::markRequested);
    QWidget* area = extraArea();
    // x = 2 lies in the marks' column at the left edge of the side area.
    const QPoint line3(2, lineY(3));
    const QPoint line5(2, lineY(5));
    QTest::mousePress(area, Qt::LeftButton, Qt::NoModifier, line3);
    QTest::mouseRelease(area, Qt::LeftButton, Qt::NoModifier, line5);
    EXPECT_EQ(0, requested.count());
    QTest::mousePress(area, Qt::LeftButton, Qt::NoModifier, line3);
    QTest::mouseRelease(area, Qt::LeftButton, Qt::NoModifier, line3);
    ASSERT_EQ(1, requested.count());
    EXPECT_EQ(4, requested.first().first().toInt());
}

TEST_F(CodeEditorTest, PressOnTheNumbersSelectsTheLine)
{
    show(numberedLines(40));
    QWidget* area = extraArea();
    // Just right of the middle of the side area, which falls on the numbers, between the marks on
    // the left and the fold boxes on the right.
    const int x = editor->viewportMargins().left() / 2 + 2;
    QTest::mousePress(area, Qt::LeftButton, Qt::NoModifier, QPoint(x, lineY(2)));
    QTest::mouseRelease(area, Qt::LeftButton, Qt::NoModifier, QPoint(x, lineY(2)));
    // The selection takes in the line's end, which QTextCursor returns as the paragraph separator
    // U+2029 instead of a newline.
    EXPECT_EQ(QStringLiteral("k2 = 2\u2029"), editor->textCursor().selectedText());
}

// Groups fold their entries; the text of the document is what the tests fold.
const char* const s_blocks =
    "[One]\n"      // 0
    "a = 1\n"      // 1
    "b = 2\n"      // 2
    "[Two]\n"      // 3
    "c = 3\n"      // 4
    "d = 4";       // 5

TEST_F(CodeEditorTest, FoldingKeepsTheLastLineVisible)
{
    show(QString::fromLatin1(s_blocks));
    // Folding goes by these indents: a header has 0 and its entries 1, so a fold runs until the
    // indent drops back to the header's.
    ASSERT_EQ(0, KV::CodeBlockData::testBlockData(block(3))->foldingIndent());
    ASSERT_EQ(1, KV::CodeBlockData::testBlockData(block(5))->foldingIndent());
    editor->toggleBlockVisible(block(0));
    EXPECT_FALSE(block(1).isVisible());
    EXPECT_FALSE(block(2).isVisible());
    EXPECT_TRUE(block(3).isVisible());
    EXPECT_TRUE(KV::CodeBlockData::testBlockData(block(0))->isFolded());
    editor->toggleBlockVisible(block(3));
    EXPECT_FALSE(block(4).isVisible());
    // The second group reaches the end of the document, and there the last line stays visible. In
    // the first group both entries were hidden.
    EXPECT_TRUE(block(5).isVisible());
    editor->toggleBlockVisible(block(0));
    editor->toggleBlockVisible(block(3));
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(block(i).isVisible()) << i;
    EXPECT_FALSE(KV::CodeBlockData::testBlockData(block(0))->isFolded());
    // A line that heads no block only refreshes the layout.
    editor->toggleBlockVisible(block(1));
    EXPECT_TRUE(block(2).isVisible());
}

TEST_F(CodeEditorTest, FoldingMovesTheCursorToTheVisibleLineAbove)
{
    show(QString::fromLatin1(s_blocks));
    QTextCursor cursor(block(2));
    editor->setTextCursor(cursor);
    QWidget* area = extraArea();
    const QPoint header(area->width() - 2, lineY(0));
    // The fold box of the header's block shows once the hover highlight is computed.
    moveMouse(area, header);
    // The click is repeated inside the wait because the box doesn't react before the highlight is
    // there. The wait ends with the first click that folds; one more would unfold the group again.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        QTest::mouseClick(area, Qt::LeftButton, Qt::NoModifier, header);
        return !block(2).isVisible();
    }));
    EXPECT_TRUE(editor->textCursor().block().isVisible());
    // The cursor was in block 2, which is now hidden, so it has to move up to the header, the
    // nearest visible line.
    EXPECT_EQ(0, editor->textCursor().blockNumber());
    QTest::mouseClick(area, Qt::LeftButton, Qt::NoModifier, header);
    EXPECT_TRUE(block(2).isVisible());
}

TEST_F(CodeEditorTest, CollapsedMarkerUnfoldsOnClick)
{
    show(QString::fromLatin1(s_blocks));
    editor->toggleBlockVisible(block(0));
    // The marker sits 12 pixels after the header's text.
    const QTextLine line = block(0).layout()->lineAt(0);
    // 12 pixels lead to the marker and 4 more into it. The vertical position can come from the
    // line alone, because block 0 is the first one in the view.
    const QPoint marker(int(line.naturalTextRect().right() + editor->contentOffset().x() + 12 + 4),
                        int(line.y() + line.height() / 2));
    moveMouse(editor->viewport(), marker);
    EXPECT_EQ(Qt::PointingHandCursor, editor->viewport()->cursor().shape());
    QTest::mouseClick(editor->viewport(), Qt::LeftButton, Qt::NoModifier, marker);
    EXPECT_TRUE(block(1).isVisible());
}

TEST_F(CodeEditorTest, PaintsFoldsPopupAndShadingWithoutFault)
{
    show(QString::fromLatin1(s_blocks) + QStringLiteral("\ne = (5)\n") + numberedLines(50));
    KV::CodeEditor::SyntaxFormatting f = editor->syntaxFormatting();
    // Block highlighting is off in a new editor, so it has to be turned on for the shading to be
    // painted at all.
    f.highlightBlocks = true;
    f.blockRangeColor = QColor(240, 240, 240);
    editor->setSyntaxFormatting(f);
    editor->toggleBlockVisible(block(0));
    editor->setTextCursor(QTextCursor(block(4)));
    const QImage image = editor->grab().toImage();
    EXPECT_FALSE(image.isNull());
    // Stale numbers left by a shorter document are skipped.
    doc->fromString(QStringLiteral("x = 1"));
    // The document shrank from 57 lines to one between the two paintings, with a fold and a cursor
    // further down.
    EXPECT_FALSE(editor->grab().toImage().isNull());
}

TEST(BlockShading, LevelColoursOnLightAndDarkBases)
{
    const QColor light(200, 210, 220);
    const QColor dark(40, 50, 60);
    struct Case
    {
        QColor base;
        int count;
        // Level 0 differs most from the base and level `count` is the base itself, so a row holds
        // count + 1 colours.
        QList<QColor> levels; // levels 0 .. count
    };
    // On a light base the levels are darker, by 30 at level 0 and by 15 halfway. On a dark base
    // they are lighter, by 40 and 20. Levels from count / 2 up to count - 1 use the halfway
    // colour; with a count of 4, level 1 is the mean of the two, (170 + 185) / 2 = 177 in whole
    // numbers for red.
    const QColor la(170, 180, 190), lb(185, 195, 205);
    const QColor da(80, 90, 100), db(60, 70, 80);
    const Case cases[] = {
        {light, 1, {la, light}},
        {light, 2, {la, lb, light}},
        {light, 3, {la, lb, lb, light}},
        {light, 4, {la, QColor((170 + 185) / 2, (180 + 195) / 2, (190 + 205) / 2), lb, lb, light}},
        {dark, 1, {da, dark}},
        {dark, 2, {da, db, dark}},
        {dark, 3, {da, db, db, dark}},
        {dark, 4, {da, QColor(70, 80, 90), db, db, dark}},
    };
    for (const Case& c : cases) {
        for (int level = 0; level <= c.count; ++level)
            EXPECT_EQ(c.levels.at(level), KV::blockShadingColor(c.base, level, c.count))
                << c.base.name().toStdString() << " count " << c.count << " level " << level;
    }
}

// Completion over the editor's own word lists.
class CodeEditorCompletionTest : public CodeEditorTest
{
protected:
    void SetUp() override
    {
        CodeEditorTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        // "mytype=" ends with "type=", so the two models also show whether the right prefix is
        // picked.
        QFile file(dir.filePath(QStringLiteral("completer.xml")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<completer>\n"
                   " <model prefix=\"type=\"><word value=\"A\"/><word value=\"C\"/><word value=\"S\"/></model>\n"
                   " <model prefix=\"mytype=\"><word value=\"X\"/></model>\n"
                   "</completer>\n");
        file.close();
        ASSERT_TRUE(editor->completerFromFile(file.fileName()));
        show(QString());
        completer = editor->findChild<QCompleter*>();
        ASSERT_NE(nullptr, completer);
    }

    // Keys go where a user's keys go: to the popup while it shows.
    void type(Qt::Key key, char text = 0)
    {
        // Decided again for each key, because one key can open or close the popup for the next.
        QWidget* target = completer->popup()->isVisible() ? static_cast<QWidget*>(completer->popup()) : editor;
        if (text)
            QTest::keyClick(target, text);
        else
            QTest::keyClick(target, key);
    }
    void typeText(const char* text)
    {
        for (const char* c = text; *c; ++c) {
            // A line break is sent as the Return key. With the popup open that would pick a word,
            // so tests close the popup before typing a new line.
            if (*c == '\n')
                type(Qt::Key_Return);
            else
                type(Qt::Key_unknown, *c);
        }
    }
    bool popupShown() const { return completer->popup()->isVisible(); }

    QTemporaryDir dir;
    QCompleter* completer = nullptr;
};

TEST_F(CodeEditorCompletionTest, EqualsSignWaitsForASpace)
{
    typeText("type");
    EXPECT_FALSE(popupShown());
    typeText("=");
    EXPECT_FALSE(popupShown());
    typeText(" ");
    ASSERT_TRUE(popupShown());
    EXPECT_EQ(QStringList({QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("S")}),
              static_cast<QStringListModel*>(completer->model())->stringList());
    // No word in the list starts with x, so the popup closes and the completion counts as ended.
    typeText("x");
    EXPECT_FALSE(popupShown());
    EXPECT_EQ(1, doc->completionsDone);
}

TEST_F(CodeEditorCompletionTest, PrefixAfterALetterDoesNotMatch)
{
    // The text ends in "type= ", but the letter x before it makes it part of a longer word.
    typeText("xtype= ");
    EXPECT_FALSE(popupShown());
    typeText("\nmytype= ");
    ASSERT_TRUE(popupShown());
    EXPECT_EQ(QStringList({QStringLiteral("X")}), static_cast<QStringListModel*>(completer->model())->stringList());
    // Closes the popup first, so that the line break typed next reaches the editor.
    type(Qt::Key_Escape);
    EXPECT_FALSE(popupShown());
    // A parenthesis is no letter, so the prefix counts right after it.
    typeText("\n(type= ");
    EXPECT_TRUE(popupShown());
}

TEST_F(CodeEditorCompletionTest, EscapeEndsTheCompletionOnce)
{
    typeText("type= ");
    ASSERT_TRUE(popupShown());
    const QString before = editor->toPlainText();
    type(Qt::Key_Escape);
    EXPECT_FALSE(popupShown());
    // Closing the popup and handling the key could both report the end; the document must hear of
    // it once.
    EXPECT_EQ(1, doc->completionsDone);
    EXPECT_EQ(before, editor->toPlainText());
}

TEST_F(CodeEditorCompletionTest, PickingInsertsTheWord)
{
    typeText("type= ");
    ASSERT_TRUE(popupShown());
    // The popup opens with no word chosen, so the first Down lands on "A" and not on the second
    // word.
    type(Qt::Key_Down);
    type(Qt::Key_Return);
    EXPECT_EQ(QStringLiteral("type= A"), editor->toPlainText());
    EXPECT_EQ(1, doc->completionsDone);
}

TEST(CodeEditorCompleterFile, MissingAndMalformedFiles)
{
    KV::CodeEditor editor;
    QTemporaryDir dir;
    EXPECT_FALSE(editor.completerFromFile(dir.filePath(QStringLiteral("none.xml"))));
    QFile file(dir.filePath(QStringLiteral("bad.xml")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The first model is complete and the second breaks off inside a tag. The result is still
    // false, so a readable beginning is not enough.
    file.write("<c><model prefix=\"a\"><word value=\"b\"/></model><model prefix=\"x\"><word");
    file.close();
    EXPECT_FALSE(editor.completerFromFile(file.fileName()));
}

TEST_F(CodeEditorTest, InsertTogglesOverwriteShiftInsertDoesNot)
{
    show(QStringLiteral("abc"));
    QTest::keyClick(editor, Qt::Key_Insert);
    EXPECT_TRUE(editor->overwriteMode());
    // Paints once in overwrite mode, where the cursor is drawn differently.
    EXPECT_FALSE(editor->grab().toImage().isNull());
    QTest::keyClick(editor, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_TRUE(editor->overwriteMode());
    QTest::keyClick(editor, Qt::Key_Insert);
    EXPECT_FALSE(editor->overwriteMode());
}

TEST_F(CodeEditorTest, TypingHidesThePointerAndMovingBringsItBack)
{
    show(QStringLiteral("abc"));
    QTest::keyClick(editor, 'x');
    // The key press is what hides the pointer; the mouse hasn't moved yet.
    EXPECT_EQ(Qt::BlankCursor, editor->viewport()->cursor().shape());
    moveMouse(editor->viewport(), QPoint(20, 5));
    EXPECT_EQ(Qt::IBeamCursor, editor->viewport()->cursor().shape());
}

} // namespace

namespace {

// Counts what the editor tells a mark.
class CountingMark : public KV::CodeMark
{
public:
    QIcon icon() const override { return QIcon(); }
    void updateLineNumber(int line) override
    {
        ++numbered;
        // Counts first and then passes the call on, so that the mark keeps behaving like an
        // ordinary one and lineNumber() can be checked.
        KV::CodeMark::updateLineNumber(line);
    }
    void updateBlock(const QTextBlock& block) override
    {
        ++blocks;
        KV::CodeMark::updateBlock(block);
    }
    // These marks live on the test's stack, so being removed must not delete them.
    void removedFromEditor() override {}
    int numbered = 0;
    int blocks = 0;
};

TEST_F(CodeEditorTest, MarksFollowTheirLines)
{
    show(numberedLines(10));
    CountingMark low, high;
    ASSERT_TRUE(doc->addMark(&low, 2));
    ASSERT_TRUE(doc->addMark(&high, 8));
    // Adding a mark already tells it its line and block, so the counters start again from here.
    low.numbered = high.numbered = low.blocks = high.blocks = 0;
    // Typing within a line tells that line's marks their block only.
    QTextCursor cursor(block(1));
    cursor.insertText(QStringLiteral("x"));
    QTextCursor onMark(block(7));
    onMark.insertText(QStringLiteral("y"));
    EXPECT_EQ(0, low.numbered + high.numbered);
    // The edit in block 1 concerns the other mark; this one hears only of the edit in its own
    // block.
    EXPECT_EQ(1, high.blocks);
    // Deleting a line above renumbers the marks below it.
    QTextCursor line(block(4));
    line.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
    line.removeSelectedText();
    EXPECT_EQ(7, high.lineNumber());
    EXPECT_EQ(2, low.lineNumber());
    // The marks go out of scope before TearDown() releases the document, so they are taken out
    // while they still exist.
    doc->removeMark(&low);
    doc->removeMark(&high);
}

} // namespace
