/*
 * Shows fixture files in a code editor on a visible workspace and checks that folding hides and
 * restores lines without touching the text, then paints the editor's marks into a picture. open()
 * builds the workspace first, fills a document and only then hands it over. TearDown() goes the
 * other way: the document is taken off the workspace, the workspace is deleted, and the document
 * is released last. Actions are reached by name through the interface, which collects them.
 */
#include "support/enginedocument.h"
#include "support/kvtest.h"
#include "support/workspaceinterface.h"

#include "kv/codeeditor/codeeditor.h"
#include "kv/code/codeblockdata.h"
#include "kv/code/textcodecs.h"
#include "kv/archive/filesystemarchive.h"
#include "kv/editor/codeworkspace.h"

#include <QCoreApplication>
#include <QDir>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

#include <gtest/gtest.h>

namespace {

// The colour set of the screenshot.
class ColourInterface : public WorkspaceInterface
{
public:
    QColor color(const QString& name) const override
    {
        static const QMap<QString, QColor> colours = {
            {QStringLiteral("background"), QColor(255, 255, 255)}, {QStringLiteral("foreground"), QColor(0, 0, 0)},
            {QStringLiteral("line"), QColor(255, 255, 200)},       {QStringLiteral("block_range"), QColor(235, 240, 255)},
            {QStringLiteral("paren_range"), QColor(255, 220, 255)}};
        // A name that is not in the table yields an invalid QColor.
        return colours.value(name);
    }
    QTextCharFormat textFormat(const QString& name) const override
    {
        QTextCharFormat f;
        if (name == QLatin1String("paren")) {
            f.setForeground(Qt::red);
            f.setFontWeight(QFont::Bold);
        }
        return f;
    }
    QVariant option(const QString& key, const QVariant& fallback) const override
    {
        // Block shading is switched on here whatever the options say; other keys go to the base
        // class.
        if (key == QLatin1String("code_highlight_blocks"))
            return true;
        return WorkspaceInterface::option(key, fallback);
    }
};

class EditorContentTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { KV::TextCodecs::initialize(); }
    void open(const char* fixture)
    {
        workspace = new KV::CodeWorkspace(iface);
        workspace->reconfig();
        workspace->activate();
        workspace->widget()->resize(1000, 700);
        workspace->widget()->show();
        doc = new EngineDocument(MCodeFile::StateFile);
        // Latin-1 turns each byte into one character, so a fixture with bytes outside ASCII still
        // loads and can be compared as a whole.
        text = QString::fromLatin1(KVTest::readFile(KVTest::fixturePath(QString::fromLatin1(fixture))));
        ASSERT_FALSE(text.isEmpty());
        doc->fromString(text);
        workspace->setDocument(doc);
    }
    void TearDown() override
    {
        if (workspace)
            workspace->setDocument(nullptr);
        delete workspace;
        if (doc)
            doc->release();
    }
    // The name has to be registered already, so open() must have run before.
    void trigger(const char* name) { iface.actions.value(QLatin1String(name))->trigger(); }

    ColourInterface iface;
    KV::CodeWorkspace* workspace = nullptr;
    EngineDocument* doc = nullptr;
    QString text;
};

// The parameter is the fixture path that the test passes to open().
class RealContentTest : public EditorContentTest, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(RealContentTest, FoldAllThenUnfoldAllShowsEveryLine)
{
    open(GetParam());
    trigger("code_fold_all");
    int hidden = 0;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        hidden += b.isVisible() ? 0 : 1;
    // More than half the lines must vanish: with 101 blocks at least 51 have to be hidden.
    EXPECT_GT(hidden, doc->blockCount() / 2);
    EXPECT_TRUE(doc->lastBlock().isVisible());
    // Grabbing paints the editor while its blocks are still folded.
    EXPECT_FALSE(workspace->editor()->grab().isNull());
    trigger("code_unfold_all");
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        ASSERT_TRUE(b.isVisible()) << b.blockNumber();
    // Folding may change only visibility, so the text must equal what was loaded.
    EXPECT_EQ(text, doc->toPlainText());
}

INSTANTIATE_TEST_SUITE_P(Fixtures, RealContentTest,
                         ::testing::Values("chars/raptor/raptor.cns", "chars/ryuu/ryuu.cns", "data/common1.cns"));

// Line numbers, change bars (red for unsaved, dark green for saved changes), a fold with its
// popup, block shading and a parenthesis match, written beside the test binary.
TEST_F(EditorContentTest, ScreenshotShowsTheEditorsMarks)
{
    open("chars/raptor/raptor.cns");
    KV::CodeEditor* editor = workspace->editor();
    QTemporaryDir dir;
    // Block numbers count from zero, so this edits the third line.
    QTextCursor edit(doc->findBlockByNumber(2));
    edit.insertText(QStringLiteral("; saved change"));
    // Saving between the two edits is what makes the first a saved change and leaves the second
    // unsaved.
    ASSERT_TRUE(doc->toFile(*KV::FileSystemArchive::instance(), dir.filePath(QStringLiteral("saved.cns")), 0, nullptr));
    QTextCursor unsaved(doc->findBlockByNumber(4));
    unsaved.insertText(QStringLiteral("; unsaved change"));
    // A fold of the first block with a header that heads one.
    QTextBlock header = doc->begin();
    // A block heads a fold when the next one has a larger folding indent, for example 0 followed
    // by 1. The loop stops at the first such pair, or with an invalid block when there is none.
    while (header.isValid() && !(header.next().isValid()
                                  && KV::CodeBlockData::testBlockData(header.next())
                                  && KV::CodeBlockData::testBlockData(header.next())->foldingIndent()
                                         > KV::CodeBlockData::testBlockData(header)->foldingIndent()))
        header = header.next();
    ASSERT_TRUE(header.isValid());
    editor->toggleBlockVisible(header);
    // The cursor on an opening parenthesis further down.
    QTextBlock paren = header.next();
    while (paren.isValid() && !paren.text().contains(QLatin1Char('(')))
        paren = paren.next();
    ASSERT_TRUE(paren.isValid());
    QTextCursor cursor(paren);
    // Document position of the parenthesis: a block starting at 120 with the bracket at index 8
    // gives 128.
    cursor.setPosition(paren.position() + paren.text().indexOf(QLatin1Char('(')));
    editor->setTextCursor(cursor);
    editor->setFocus();
    editor->setCurrentLine(editor->currentLine());
    // Hover the collapsed marker until its popup shows.
    const QTextLine line = header.layout()->lineAt(0);
    const QRect headerRect = editor->cursorRect(QTextCursor(header));
    // Aims 20 pixels to the right of the header's text, at the height of its line.
    const QPoint marker(int(line.naturalTextRect().right()) + 20, headerRect.center().y());
    QMouseEvent move(QEvent::MouseMove, marker, editor->viewport()->mapToGlobal(marker), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(editor->viewport(), &move);
    // The pointing hand shows that the move landed on the marker.
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->viewport()->cursor().shape() == Qt::PointingHandCursor; }, 200));
    // The condition never holds, so this spends the full 200 ms handling events, which gives the
    // popup time to appear.
    QTest::qWaitFor([] { return false; }, 200);
    const QImage shot = workspace->widget()->grab().toImage();
    // Saving an image does not create missing folders.
    QDir().mkpath(KVTest::outputPath());
    const QString path = KVTest::outputPath(QStringLiteral("code_editor.png"));
    EXPECT_TRUE(shot.save(path)) << path.toStdString();
    EXPECT_FALSE(shot.isNull());
}

} // namespace
