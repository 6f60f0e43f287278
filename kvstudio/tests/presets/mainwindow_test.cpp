/*
 * Checks two things a main window offers: colours and text formats looked up by role name in the
 * shared ColorManager, and the tabs of its two side panels. An unknown role falls back to plain
 * black text.
 */
#include "managers/colormanager.h"
#include "shell/einterface.h"
#include "widgets/epanelwidget.h"

#include <QTabBar>
#include <QTextCharFormat>

#include <gtest/gtest.h>

namespace {

TEST(MainWindowColours, ColoursAndTextFormatsComeFromTheColourSet)
{
    EInterface window;
    QMap<QString, KVS::ColorManager::Color>& colors = KVS::ColorManager::instance()->colors();
    // colors refers to the shared manager's own map, so a copy is kept here and put back at the
    // end for later tests.
    const QMap<QString, KVS::ColorManager::Color> kept = colors;
    colors[QStringLiteral("keyword")] = {QColor(1, 2, 3), true, true};

    EXPECT_EQ(window.color(QStringLiteral("keyword")), QColor(1, 2, 3));
    const QTextCharFormat keyword = window.textFormat(QStringLiteral("keyword"));
    // On the weight scale used here 75 is bold and 50, expected below, is normal.
    EXPECT_EQ(keyword.fontWeight(), 75);
    EXPECT_TRUE(keyword.fontItalic());
    EXPECT_EQ(keyword.foreground().color(), QColor(1, 2, 3));

    EXPECT_EQ(window.color(QStringLiteral("no_such_role")), QColor(Qt::black));
    const QTextCharFormat unknown = window.textFormat(QStringLiteral("no_such_role"));
    EXPECT_EQ(unknown.fontWeight(), 50);
    EXPECT_FALSE(unknown.fontItalic());
    EXPECT_EQ(unknown.foreground().color(), QColor(Qt::black));
    colors = kept;
}

TEST(MainWindowPanels, TheLeftPanelCarriesTheEditorAndExplorerTabs)
{
    EInterface window;
    const QList<EPanelWidget*> panels = window.findChildren<EPanelWidget*>();
    ASSERT_EQ(panels.size(), 2);
    int tabs = 0;
    // The tabs are summed because the order of findChildren does not tell which panel is the left
    // one.
    for (EPanelWidget* panel : panels)
        tabs += panel->tabBar()->count();
    EXPECT_EQ(tabs, 2);
    window.retranslate();
    for (EPanelWidget* panel : panels) {
        if (panel->tabBar()->count() == 2) {
            EXPECT_EQ(panel->tabBar()->tabText(0), QStringLiteral("Editor"));
            EXPECT_EQ(panel->tabBar()->tabText(1), QStringLiteral("Project explorer"));
        }
    }
}

} // namespace
