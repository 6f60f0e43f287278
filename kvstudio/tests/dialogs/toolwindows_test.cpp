/*
 * Starts whole main windows with options set beforehand in the shared ConfigManager, then checks
 * which tool windows exist, where they stand and what closing stores about them. The manager is a
 * singleton that outlives the tests, so each test reloads the defaults before setting its own
 * options.
 */
#include "dialogs/calculator.h"
#include "dialogs/clipdlg.h"
#include "managers/configmanager.h"
#include "shell/einterface.h"
#include "search/equickfind.h"
#include "search/finddlgmlt.h"
#include "shell/names.h"

#include "kv/code/textcodecs.h"

#include <gtest/gtest.h>

namespace {

TEST(MainWindowToolWindows, ShownAtExitAreShownAgainWhereTheyWere)
{
    KVS::ConfigManager* store = KVS::ConfigManager::instance();
    store->loadDefaults();
    // A reference into the store, not a copy: after the close it shows what the window wrote
    // there.
    QMap<QString, QVariant>& values = store->values;
    values[QLatin1String(KVS::Names::confirmClose)] = false;
    values[QStringLiteral("show_calculator")] = true;
    values[QStringLiteral("calculator_x")] = 40;
    values[QStringLiteral("calculator_y")] = 50;
    // This window gets a position but no request to be shown, so it must stay unmade and its 7
    // must survive the exit.
    values[QStringLiteral("find_multi_x")] = 7;
    values[QLatin1String(KVS::Names::showQuicksearch)] = true;
    {
        // Lives in an inner scope, so it is already destroyed when the stored values are checked.
        EInterface window;
        window.start();
        auto* calculator = window.findChild<Calculator*>();
        ASSERT_TRUE(calculator);
        EXPECT_TRUE(calculator->isVisible());
        EXPECT_EQ(calculator->geometry().topLeft(), QPoint(40, 50));
        // A window not shown at exit is made when first used.
        EXPECT_FALSE(window.findChild<FindDlgMlt*>());
        EXPECT_FALSE(window.findChild<ClipDlg*>());
        // Shown, in the editor column that the welcome page hides.
        EXPECT_FALSE(window.findChild<EQuickFind*>()->isHidden());

        // Moves and hides differ from the starting options, so the values checked after the scope
        // can come only from this exit.
        calculator->setGeometry(QRect(QPoint(60, 70), calculator->size()));
        window.findChild<EQuickFind*>()->hide();
        EXPECT_TRUE(window.close());
        EXPECT_FALSE(calculator->isVisible());
    }
    // Stored as true although closing has hidden the calculator: the flag tells how things stood
    // before the exit hid it.
    EXPECT_TRUE(values.value(QStringLiteral("show_calculator")).toBool());
    EXPECT_EQ(values.value(QStringLiteral("calculator_x")).toInt(), 60);
    EXPECT_FALSE(values.value(QStringLiteral("show_find_multi")).toBool());
    EXPECT_EQ(values.value(QStringLiteral("find_multi_x")).toInt(), 7);
    EXPECT_FALSE(values.value(QLatin1String(KVS::Names::showQuicksearch)).toBool());
}

TEST(MainWindowToolWindows, TheirCommandsMakeThemOnceAndShowThem)
{
    KVS::ConfigManager* store = KVS::ConfigManager::instance();
    store->loadDefaults();
    store->values[QLatin1String(KVS::Names::confirmClose)] = false;
    EInterface window;
    window.start();
    // Returns all dialogs below the window, hidden ones too, so that a second instance would be
    // noticed.
    const auto shownBy = [&window](const char* command) {
        QAction* action = window.action(command);
        EXPECT_TRUE(action) << command;
        if (action)
            action->trigger();
        return window.findChildren<QDialog*>();
    };
    const struct
    {
        const char* command;
        const QMetaObject* type;
    } windows[] = {{KVS::Names::editFindReplaceMulti, &FindDlgMlt::staticMetaObject},
                   {KVS::Names::viewClipboard, &ClipDlg::staticMetaObject},
                   {KVS::Names::viewCalculator, &Calculator::staticMetaObject}};
    for (const auto& entry : windows) {
        SCOPED_TRACE(entry.command);
        // The second round triggers the command while its window already exists; the count must
        // stay at 1.
        for (int time = 0; time < 2; ++time) {
            QList<QDialog*> made;
            for (QDialog* dialog : shownBy(entry.command))
                if (dialog->metaObject() == entry.type)
                    made << dialog;
            ASSERT_EQ(made.size(), 1);
            EXPECT_TRUE(made.first()->isVisible());
            EXPECT_FALSE(made.first()->windowTitle().isEmpty());
        }
    }
    EXPECT_TRUE(window.close());
}

TEST(MainWindowToolWindows, ApplyingTheConfigurationSetsTheDefaultCodec)
{
    KV::TextCodecs::initialize();
    KVS::ConfigManager* store = KVS::ConfigManager::instance();
    store->loadDefaults();
    store->values[QLatin1String(KVS::Names::defaultCodepage)] = QStringLiteral("UTF-8");
    EInterface window;
    window.applyConfig();
    EXPECT_EQ(KV::TextCodecs::defaultCodec(), KV::TextCodecs::index("UTF-8"));
    store->values[QLatin1String(KVS::Names::defaultCodepage)] = QStringLiteral("system");
    window.applyConfig();
    // The value "system" gives index 0. Applying it after UTF-8 shows that an earlier choice is
    // replaced.
    EXPECT_EQ(KV::TextCodecs::defaultCodec(), 0);
}

} // namespace
