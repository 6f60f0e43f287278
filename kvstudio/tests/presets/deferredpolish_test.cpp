/*
 * Moves hidden widgets between two parents and counts the style-change events they get, to pin
 * down when DeferredPolish holds such an event back. NoticeCounter does the counting, and the
 * fixture supplies both parents under an application style sheet. A hidden widget moved while a
 * DeferredPolish object lives gets its event when it is first shown; a polished widget, or one
 * moved outside that scope, gets it during the move.
 */
#include "widgets/deferredpolish.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFrame>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Counts its style-change notices and whether it was polished when each came.
class NoticeCounter : public QWidget
{
public:
    using QWidget::QWidget;

    int notices = 0;
    bool polishedAtLastNotice = false;

protected:
    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::StyleChange) {
            ++notices;
            polishedAtLastNotice = testAttribute(Qt::WA_WState_Polished);
        }
        QWidget::changeEvent(event);
    }
};

// Widgets move between parents under an application style sheet, as the presets move
// controls onto their panels.
class DeferredPolishTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The sheet in force is saved before it is replaced, because qApp is shared with the tests
        // that follow.
        m_sheet = qApp->styleSheet();
        qApp->setStyleSheet(QStringLiteral("QWidget { margin: 0px; }"));
        holding = std::make_unique<QWidget>();
        panel = std::make_unique<QWidget>();
    }
    void TearDown() override
    {
        // The parents go before the old sheet returns, so that change restyles no widget of the
        // test.
        holding.reset();
        panel.reset();
        qApp->setStyleSheet(m_sheet);
    }

    std::unique_ptr<QWidget> holding;
    std::unique_ptr<QWidget> panel;

private:
    QString m_sheet;
};

TEST_F(DeferredPolishTest, HiddenMovedWidgetHearsOfItsStyleOnceAfterItsPolish)
{
    auto* moved = new NoticeCounter(holding.get());
    // The child moves only because its parent does, so its counter shows that descendants are held
    // back too.
    auto* child = new NoticeCounter(moved);
    {
        const DeferredPolish scope;
        moved->setParent(panel.get());
        EXPECT_EQ(moved->notices, 0);
        EXPECT_EQ(child->notices, 0);
    }
    // Leaving the scope delivers nothing by itself; the notice waits for show().
    EXPECT_EQ(moved->notices, 0);
    panel->show();
    EXPECT_EQ(moved->notices, 1);
    EXPECT_EQ(child->notices, 1);
    EXPECT_TRUE(moved->polishedAtLastNotice);
    EXPECT_TRUE(child->polishedAtLastNotice);
    // Held once, told once: a later move is told at once.
    moved->setParent(holding.get());
    EXPECT_EQ(moved->notices, 2);
}

TEST_F(DeferredPolishTest, PolishedWidgetsAndMovesOutsideTheScopeAreToldAtOnce)
{
    panel->show();
    auto* polished = new NoticeCounter(panel.get());
    polished->show();
    auto* outside = new NoticeCounter(holding.get());
    {
        const DeferredPolish scope;
        polished->setParent(holding.get());
        EXPECT_EQ(polished->notices, 1);
    }
    outside->setParent(panel.get());
    EXPECT_EQ(outside->notices, 1);
}

TEST_F(DeferredPolishTest, MovedComboBoxBuildsItsPopupWhenFirstShown)
{
    auto* combo = new QComboBox(holding.get());
    combo->addItem(QStringLiteral("one"));
    {
        const DeferredPolish scope;
        combo->setParent(panel.get());
    }
    // The popup's container is a QFrame child, so finding none means the move has not built it.
    EXPECT_TRUE(combo->findChildren<QFrame*>().isEmpty());
    panel->show();
    EXPECT_FALSE(combo->findChildren<QFrame*>().isEmpty());
    EXPECT_EQ(combo->itemText(0), QStringLiteral("one"));
}

} // namespace
