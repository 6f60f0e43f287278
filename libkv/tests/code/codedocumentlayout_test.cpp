/*
 * Checks the layout of a code document: its size, what it repaints after an edit, and that lines
 * are laid out only while something shows them. Sizes are compared with those that Qt's plain-text
 * layout gives the same text, font and margin. Since lines are laid out on demand, a helper first
 * asks for the rectangle of each block, and only then is the document size read. The later tests
 * attach a real editor widget and detach it again before the fixture releases the document.
 */
#include "support/testparser.h"

#include "kv/code/codeblockdata.h"
#include "kv/code/textcodecs.h"

#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class CodeDocumentLayoutTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { KV::TextCodecs::initialize(); }
    void SetUp() override { doc = new TestDocument; }
    void TearDown() override { doc->release(); }

    // The width Qt's own plain-text layout gives the same text, every line laid out.
    static qreal referenceWidth(const QTextDocument& like)
    {
        QTextDocument plain;
        plain.setDefaultFont(like.defaultFont());
        plain.setDocumentMargin(like.documentMargin());
        plain.setDocumentLayout(new QPlainTextDocumentLayout(&plain));
        plain.setPlainText(like.toPlainText());
        return layOutAll(plain).width();
    }
    static QSizeF layOutAll(QTextDocument& document)
    {
        // The rectangles are not used: asking for one is what makes the layout lay out that block.
        // Without the loop the size would cover only the lines laid out so far.
        for (QTextBlock b = document.begin(); b.isValid(); b = b.next())
            document.documentLayout()->blockBoundingRect(b);
        return document.documentLayout()->documentSize();
    }
    // The selection ends before the line break, so the number of lines changes only if the text
    // itself holds a break.
    void replaceLine(int line, const QString& text)
    {
        QTextCursor c(doc->findBlockByNumber(line));
        c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        c.insertText(text);
    }

    TestDocument* doc = nullptr;
};

TEST_F(CodeDocumentLayoutTest, SizeIsTheWidestLaidOutLineByTheLineCount)
{
    doc->fromString(QStringLiteral("[A]\nkey = a long value, 1, 2, 3\nk = 1\n[B]\nshort = 2\n"));
    // Lines are laid out for an editor, which follows the layout's size.
    QObject editor;
    // The slot does nothing; the connection alone stands in for an editor here, without a widget.
    QObject::connect(doc->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, &editor,
                     [](const QSizeF&) {});
    ASSERT_NE(qobject_cast<QPlainTextDocumentLayout*>(doc->documentLayout()), nullptr);
    const QSizeF size = layOutAll(*doc);
    EXPECT_EQ(size.width(), referenceWidth(*doc));
    // The height of a plain-text layout counts lines, not pixels, so with nothing wrapped it
    // equals the number of blocks.
    EXPECT_EQ(size.height(), doc->blockCount());

    // The widest line gets narrower, then goes.
    replaceLine(1, QStringLiteral("key = 1"));
    EXPECT_EQ(layOutAll(*doc).width(), referenceWidth(*doc));
    QTextCursor c(doc->findBlockByNumber(4));
    // For a block other than the first, this selection also takes in the break before it, so the
    // line goes entirely and the count drops from 6 to 5.
    c.select(QTextCursor::BlockUnderCursor);
    c.removeSelectedText();
    EXPECT_EQ(layOutAll(*doc).width(), referenceWidth(*doc));
    EXPECT_EQ(doc->documentLayout()->documentSize().height(), doc->blockCount());

    // A new margin lays every line out again; until then only the lines laid out count.
    doc->setDocumentMargin(1);
    // After the margin change only this first line is laid out, so the document is exactly as wide
    // as it. An old width kept from before would show here.
    const qreal first = doc->documentLayout()->blockBoundingRect(doc->begin()).width();
    EXPECT_EQ(doc->documentLayout()->documentSize().width(), first);
    const qreal narrower = layOutAll(*doc).width();
    EXPECT_EQ(narrower, referenceWidth(*doc));
    EXPECT_LT(narrower, size.width());

    doc->fromString(QString());
    // The width must also shrink when the text is replaced by none, and not stay at the widest
    // line ever seen.
    EXPECT_LT(layOutAll(*doc).width(), narrower);
}

TEST_F(CodeDocumentLayoutTest, AnEditWithinOneLineRepaintsOnlyThatLine)
{
    struct Case
    {
        const char* name;
        int line;
        int column;
        int removed;
        const char* added;
        bool oneLine;
    };
    const Case cases[] = {
        {"a character typed", 1, 7, 0, "x", true},
        {"a character deleted", 1, 6, 1, "", true},
        {"a word replaced", 2, 0, 1, "key", true},
        {"a line broken", 1, 3, 0, "\n", false},
        {"two lines replaced by two others", 1, 4, 6, "=9\nz", false},
        {"two lines joined", 1, 7, 1, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc->fromString(QStringLiteral("[A]\nkey = 1\nk = 2\n[B]\nshort = 2\n"));
        layOutAll(*doc);
        // Watching starts after the text is loaded and laid out, so only signals of the edit below
        // are counted.
        QSignalSpy all(doc->documentLayout(), &QAbstractTextDocumentLayout::update);
        QVector<int> lines;
        const QMetaObject::Connection connection =
            QObject::connect(doc->documentLayout(), &QAbstractTextDocumentLayout::updateBlock,
                             [&lines](const QTextBlock& block) { lines.append(block.blockNumber()); });
        QTextCursor cursor(doc->findBlockByNumber(c.line));
        cursor.setPosition(cursor.position() + c.column);
        cursor.setPosition(cursor.position() + c.removed, QTextCursor::KeepAnchor);
        cursor.insertText(QString::fromLatin1(c.added));
        // The lambda refers to a vector that lives for one round of the loop, while the layout
        // outlives it, so the connection must go before the round ends.
        QObject::disconnect(connection);
        if (!c.oneLine) {
            EXPECT_FALSE(all.isEmpty());
            continue;
        }
        EXPECT_TRUE(all.isEmpty());
        ASSERT_FALSE(lines.isEmpty());
        // One edit may announce its block more than once; what counts is that no other block is
        // named.
        for (int line : qAsConst(lines))
            EXPECT_EQ(line, c.line);
    }
}

TEST_F(CodeDocumentLayoutTest, LinesAreLaidOutAndHighlightedForAnEditorOnly)
{
    // Shown nowhere: an edit reads the line but lays nothing out, and keeps its highlighting
    // out of the layout, where every cursor step would resolve it again.
    doc->fromString(QStringLiteral("[A]\nk = 1\n"));
    QTextCursor cursor(doc->findBlockByNumber(1));
    cursor.movePosition(QTextCursor::EndOfBlock);
    cursor.insertText(QStringLiteral("\noops"));
    const QTextBlock wrong = doc->findBlockByNumber(2);
    // The new line is parsed, and its error recorded, without any editor. Only layout and formats
    // wait until the document is shown.
    ASSERT_EQ(wrong.text(), QStringLiteral("oops"));
    ASSERT_NE(KV::CodeBlockData::testBlockData(wrong), nullptr);
    EXPECT_EQ(KV::CodeBlockData::testBlockData(wrong)->syntaxMessages().size(), 1);
    EXPECT_EQ(wrong.layout()->lineCount(), 0);
    EXPECT_TRUE(wrong.layout()->formats().isEmpty());
    EXPECT_TRUE(doc->documentLayout()->blockBoundingRect(wrong).isNull());

    // Shown, the line is laid out with its error underlined.
    QPlainTextEdit edit;
    edit.setLineWrapMode(QPlainTextEdit::NoWrap);
    edit.setDocument(doc);
    edit.resize(200, 120);
    edit.show();
    // Lines are laid out as the editor paints, so the window has to be exposed before the layout
    // is checked.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
    EXPECT_GT(wrong.layout()->lineCount(), 0);
    ASSERT_EQ(wrong.layout()->formats().size(), 1);
    EXPECT_EQ(wrong.layout()->formats().first().format.underlineStyle(), QTextCharFormat::SpellCheckUnderline);

    // While shown, a line read again takes its highlighting at once; once the editor is gone,
    // an edit leaves the line unlaid again.
    QTextCursor fix(doc->findBlockByNumber(2));
    fix.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    fix.insertText(QStringLiteral("ok = 2"));
    const QVector<QTextLayout::FormatRange> fixed = doc->findBlockByNumber(2).layout()->formats();
    EXPECT_FALSE(fixed.isEmpty());
    EXPECT_TRUE(std::none_of(fixed.begin(), fixed.end(), [](const QTextLayout::FormatRange& range) {
        return range.format.underlineStyle() == QTextCharFormat::SpellCheckUnderline;
    }));
    EXPECT_TRUE(KV::CodeBlockData::testBlockData(doc->findBlockByNumber(2))->syntaxMessages().isEmpty());
    // The document outlives the editor. With nothing following its layout, the next edit must drop
    // the laid-out lines of this block and not lay them out anew.
    edit.setDocument(nullptr);
    fix.insertText(QStringLiteral(" x"));
    EXPECT_EQ(doc->findBlockByNumber(2).layout()->lineCount(), 0);
}

TEST_F(CodeDocumentLayoutTest, PlainTextEditShowsAndEditsTheDocument)
{
    doc->fromString(QStringLiteral("[A]\nk = 1\n"));
    QPlainTextEdit edit;
    edit.setLineWrapMode(QPlainTextEdit::NoWrap);
    edit.setDocument(doc);
    ASSERT_EQ(edit.document(), doc);
    edit.resize(200, 120);
    edit.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));

    edit.moveCursor(QTextCursor::End);
    // The text goes into the empty last line: 7 characters and 80 more make 87, too wide for a 200
    // pixel editor without wrapping. Deleting the 80 again must bring the scroll range back to 0,
    // so the width has to follow a line that shrinks.
    QTest::keyClicks(&edit, QStringLiteral("wide = ") + QString(80, QLatin1Char('x')));
    EXPECT_EQ(doc->findBlockByNumber(2).text().size(), 87);
    EXPECT_GT(edit.horizontalScrollBar()->maximum(), 0);
    for (int i = 0; i < 80; ++i)
        QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(doc->findBlockByNumber(2).text(), QStringLiteral("wide = "));
    EXPECT_EQ(edit.horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(edit.blockCount(), 3);

    // Wrapping lines follow the editor's width.
    edit.setLineWrapMode(QPlainTextEdit::WidgetWidth);
    QTest::keyClicks(&edit, QString(80, QLatin1Char('y')));
    // Lets pending events run, so that the layout for the new wrap mode is settled before lines
    // are counted. Wrapped text needs several lines but no horizontal scrolling.
    QTest::qWait(10);
    EXPECT_GT(doc->findBlockByNumber(2).layout()->lineCount(), 1);
    EXPECT_EQ(edit.horizontalScrollBar()->maximum(), 0);
    edit.setDocument(nullptr);
}

} // namespace
