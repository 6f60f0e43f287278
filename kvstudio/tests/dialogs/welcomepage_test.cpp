/*
 * Checks the main window's start page by reading its recent-project buttons back from their grid
 * and comparing them with the history. The history is filled before start(), and clicks then drive
 * the page's editing mode. Removing projects replaces the buttons, so a list from buttons() is
 * valid only until such a change and has to be fetched again.
 */
#include "managers/configmanager.h"
#include "shell/einterface.h"
#include "managers/historymanager.h"
#include "shell/names.h"

#include <QCommandLinkButton>
#include <QCoreApplication>
#include <QGridLayout>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

class WelcomePage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KVS::ConfigManager::instance()->loadDefaults();
        KVS::ConfigManager::instance()->values[QLatin1String(KVS::Names::confirmClose)] = false;
    }

    // The recent-project buttons with their grid cells.
    QList<std::pair<QCommandLinkButton*, QPoint>> buttons(EInterface& window)
    {
        // Replaced buttons go and new ones show once control is back in the event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Cannot stand in for the call above: outside an event loop it does not carry out deferred
        // deletions.
        QCoreApplication::processEvents();
        QGridLayout* grid = nullptr;
        for (QGridLayout* candidate : window.findChildren<QGridLayout*>()) {
            // The page's grid is recognised by having more than 30 rows; rowCount() includes rows
            // that hold no item.
            if (candidate->rowCount() > 30)
                grid = candidate;
        }
        QList<std::pair<QCommandLinkButton*, QPoint>> found;
        for (int i = 0; grid && i < grid->count(); ++i) {
            // Spacers and nested layouts have no widget, and the cast turns that null into null,
            // so they are skipped like other widgets.
            auto* button = qobject_cast<QCommandLinkButton*>(grid->itemAt(i)->widget());
            if (!button)
                continue;
            int row = 0, column = 0, rows = 0, columns = 0;
            grid->getItemPosition(i, &row, &column, &rows, &columns);
            // Column first, as x, although getItemPosition() delivers the row first.
            found.append({button, QPoint(column, row)});
        }
        return found;
    }

    // The first button with exactly this text, or null when there is none.
    QToolButton* toolButton(EInterface& window, const QString& text)
    {
        for (QToolButton* button : window.findChildren<QToolButton*>()) {
            if (button->text() == text)
                return button;
        }
        return nullptr;
    }
};

TEST_F(WelcomePage, EmptyHistoryOffersToOpenAProject)
{
    EInterface window;
    window.start();
    const auto list = buttons(window);
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list.first().first->text(), QStringLiteral("Open project..."));
    EXPECT_EQ(list.first().second, QPoint(0, 1));
}

TEST_F(WelcomePage, RecentProjectsFillTwoColumnsAndSelectedOnesAreRemoved)
{
    EInterface window;
    // The latest entry comes first in the history, so adding 5 down to 1 puts Project 1 at the
    // front.
    for (int i = 5; i >= 1; --i)
        window.history()->addEntry(QStringLiteral("/p/%1.def").arg(i), QStringLiteral("Project %1").arg(i));
    window.start();
    auto list = buttons(window);
    ASSERT_EQ(list.size(), 5);
    // Filled row by row from row 1: entry j lies in column j % 2 and row 1 + j / 2, so j = 3 gives
    // (1, 2).
    const QPoint cells[] = {{0, 1}, {1, 1}, {0, 2}, {1, 2}, {0, 3}};
    for (int j = 0; j < 5; ++j) {
        EXPECT_EQ(list.at(j).first->text(), QStringLiteral("Project %1").arg(j + 1));
        EXPECT_EQ(list.at(j).first->description(), QStringLiteral("/p/%1.def").arg(j + 1));
        EXPECT_EQ(list.at(j).second, cells[j]);
    }

    QToolButton* edit = toolButton(window, QStringLiteral("Edit"));
    QToolButton* remove = toolButton(window, QStringLiteral("Remove selected"));
    ASSERT_TRUE(edit && remove);
    EXPECT_TRUE(remove->isHidden());
    // A click outside editing mode, with nothing selected, must leave all five projects in place.
    remove->click();
    EXPECT_EQ(window.history()->files().size(), 5);
    edit->click();
    EXPECT_FALSE(remove->isHidden());
    // While editing, clicks select projects instead of opening them; positions 1 and 3 are
    // Projects 2 and 4.
    list.at(1).first->click();
    list.at(3).first->click();
    remove->click();
    EXPECT_EQ(window.history()->files(),
              QStringList({QStringLiteral("/p/1.def"), QStringLiteral("/p/3.def"), QStringLiteral("/p/5.def")}));
    list = buttons(window);
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list.at(2).first->text(), QStringLiteral("Project 5"));
    // Removing also ends the editing mode.
    EXPECT_FALSE(edit->isChecked());
    EXPECT_TRUE(remove->isHidden());
}

TEST_F(WelcomePage, WelcomeTabNeedsAnOpenProject)
{
    EInterface window;
    window.start();
    // Without an open project this call must not create one.
    window.welcome();
    EXPECT_EQ(window.projectCount(), 0u);
}

} // namespace
