// The engine output view's feed: lines in batches, a bounded number kept, plain text, and
// its copy keys.
#include "debugger/engineoutput.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

namespace {

using KVS::EngineOutput;

TEST(EngineOutput, LinesReachTheViewInBatchesAndOnlyTheLastAreKept)
{
    QPlainTextEdit view;
    EngineOutput output;
    output.setView(&view);
    QSignalSpy changes(view.document(), &QTextDocument::contentsChange);

    for (int i = 0; i < 3; ++i)
        output.append(QStringLiteral("line %1").arg(i));
    EXPECT_TRUE(view.toPlainText().isEmpty()) << "the lines wait for their batch";
    QTest::qWait(EngineOutput::BatchIntervalMs * 3);
    EXPECT_EQ(view.toPlainText(), QStringLiteral("line 0\nline 1\nline 2"));
    EXPECT_EQ(changes.count(), 1) << "one batch, one change of the view";

    // A flood: the queue holds no more than the view keeps, and the view keeps the last lines.
    const int flood = EngineOutput::MaxLines * 3;
    for (int i = 0; i < flood; ++i)
        output.append(QStringLiteral("flood %1").arg(i));
    EXPECT_EQ(output.queued(), EngineOutput::MaxLines);
    output.flush();
    EXPECT_EQ(view.document()->blockCount(), EngineOutput::MaxLines);
    EXPECT_EQ(view.document()->lastBlock().text(), QStringLiteral("flood %1").arg(flood - 1));
    EXPECT_EQ(view.document()->firstBlock().text(), QStringLiteral("flood %1").arg(flood - EngineOutput::MaxLines));

    // A new run starts empty; a line that looks like markup is shown as written.
    output.clear();
    EXPECT_TRUE(view.toPlainText().isEmpty());
    output.append(QStringLiteral("<b>Error</b> & more"));
    output.flush();
    EXPECT_EQ(view.toPlainText(), QStringLiteral("<b>Error</b> & more"));
    EXPECT_EQ(output.queued(), 0);
}

// The window's Copy command has the same keys; in the view they copy the view's text.
TEST(EngineOutput, CopyKeysInTheViewCopyItsText)
{
    QWidget window;
    auto* view = new QPlainTextEdit(&window);
    view->setReadOnly(true);
    QAction windowCopy(&window);
    windowCopy.setShortcut(QKeySequence::Copy);
    window.addAction(&windowCopy);
    QSignalSpy windowCopies(&windowCopy, &QAction::triggered);
    EngineOutput output;
    output.setView(view);
    output.append(QStringLiteral("Error loading f-4x6.def"));
    output.flush();
    window.show();
    QApplication::setActiveWindow(&window);
    view->setFocus();
    QApplication::clipboard()->clear();
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Error loading f-4x6.def"));
    EXPECT_EQ(windowCopies.count(), 0);
}

} // namespace
