#include "core/testinterface.h"

#include "kv/widgets/menu.h"
#include "kv/widgets/menubar.h"
#include "kv/core/translator.h"

#include <QAction>
#include <QElapsedTimer>
#include <QTest>
#include <QHelpEvent>
#include <QToolTip>

#include <gtest/gtest.h>

namespace {

class WhatsThisTranslator : public KV::Translator
{
public:
    QString trText(unsigned id) const override { return QStringLiteral("title %1").arg(id); }
    QString trToolTip(unsigned id) const override { return QStringLiteral("tip %1").arg(id); }
    QString trWhatIsThis(unsigned id) const override { return QStringLiteral("what %1").arg(id); }
};

} // namespace

TEST(TrMenu, SetsTitleToolTipStatusTipAndWhatsThis)
{
    KV::Menu menu;
    KV::trMenu(&menu, WhatsThisTranslator(), 7);
    EXPECT_EQ(menu.title(), QStringLiteral("title 7"));
    EXPECT_EQ(menu.toolTip(), QStringLiteral("tip 7"));
    EXPECT_EQ(menu.statusTip(), QStringLiteral("tip 7"));
    EXPECT_EQ(menu.whatsThis(), QStringLiteral("what 7"));
}

TEST(TrMenu, ClearsWhatsThisForATranslatorWithoutOne)
{
    KV::Menu menu;
    menu.setWhatsThis(QStringLiteral("old"));
    KV::trMenu(&menu, TestInterface(), 3);
    EXPECT_EQ(menu.title(), QStringLiteral("text 3"));
    EXPECT_TRUE(menu.whatsThis().isEmpty());
    EXPECT_TRUE(TestInterface().trWhatIsThis(3).isEmpty());
}

TEST(TrMenu, IgnoresANullMenu)
{
    KV::trMenu(nullptr, TestInterface(), 1);
}

namespace {

// Qt hides a tool tip after a short delay; waits for it, at most two seconds.
bool toolTipHides()
{
    QElapsedTimer timer;
    timer.start();
    while (QToolTip::isVisible() && timer.elapsed() < 2000)
        QTest::qWait(20);
    return !QToolTip::isVisible();
}

void sendToolTipEvent(QWidget* widget)
{
    QHelpEvent event(QEvent::ToolTip, QPoint(1, 1), QPoint(10, 10));
    QCoreApplication::sendEvent(widget, &event);
}

template <typename MenuClass>
void checkHoveredActionToolTip()
{
    MenuClass menu;
    QAction* described = menu.addAction(QStringLiteral("Described"));
    described->setToolTip(QStringLiteral("What it does"));
    // An action's tool tip falls back to its text: only an action without text has none.
    QAction* plain = menu.addAction(QString());
    menu.show();

    menu.setActiveAction(described);
    sendToolTipEvent(&menu);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), QStringLiteral("What it does"));

    // Moving to an action whose tool tip is empty hides the shown tool tip.
    menu.setActiveAction(plain);
    sendToolTipEvent(&menu);
    EXPECT_TRUE(toolTipHides());

    menu.setActiveAction(described);
    sendToolTipEvent(&menu);
    EXPECT_TRUE(QToolTip::isVisible());
    // Any other event hides it too.
    QEvent other(QEvent::StatusTip);
    QCoreApplication::sendEvent(&menu, &other);
    EXPECT_TRUE(toolTipHides());
}

} // namespace

TEST(Menu, ShowsTheToolTipOfTheHoveredActionOnly)
{
    checkHoveredActionToolTip<KV::Menu>();
}

TEST(MenuBar, ShowsTheToolTipOfTheHoveredActionOnly)
{
    checkHoveredActionToolTip<KV::MenuBar>();
}
