/*
 * Builds real main windows and checks the services they offer to the rest of the program: the
 * global instance, options, paths, texts, questions and the stored layout. A window registers
 * itself as the one instance while it lives, so each test makes its own and lets it go. Options
 * pass through to the shared settings store, which outlives the window, so tests that change it
 * clean up afterwards.
 */
#include "managers/configmanager.h"
#include "shell/einterface.h"
#include "shell/names.h"

#include "kv/graphics/graphicsworkspace.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

TEST(MainWindow, PublishesItselfUntilItIsDestroyed)
{
    {
        EInterface window;
        EXPECT_EQ(EInterface::instance(), &window);
        // The cast yields the address of the interface base, which may differ from that of the
        // window object itself.
        EXPECT_EQ(KV::Interface::instance(), static_cast<KV::Interface*>(&window));
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Orventa Korvane"));
    }
    EXPECT_EQ(EInterface::instance(), nullptr);
    EXPECT_EQ(KV::Interface::instance(), nullptr);
}

TEST(MainWindow, OptionsFoldersAndTexts)
{
    EInterface window;
    EXPECT_EQ(window.option(QStringLiteral("absent_key"), 5).toInt(), 5);
    // Asking for a missing option returns the caller's fallback but does not store it. Once 7 is
    // set, the same call with fallback 5 gives 7.
    EXPECT_FALSE(KVS::ConfigManager::instance()->values.contains(QStringLiteral("absent_key")));
    window.setOption(QStringLiteral("absent_key"), 7);
    EXPECT_EQ(window.option(QStringLiteral("absent_key"), 5).toInt(), 7);
    // The option went into the shared store, so it has to be removed by hand to keep it out of
    // other tests.
    KVS::ConfigManager::instance()->values.remove(QStringLiteral("absent_key"));

    EXPECT_EQ(window.applicationPath(), window.resourcePath() + QStringLiteral("/qt5"));
    EXPECT_TRUE(window.resourcePath().endsWith(QStringLiteral("/Resources")));
    // The resource path is expected in resolved form, without steps up to a parent folder.
    EXPECT_FALSE(window.resourcePath().contains(QStringLiteral("..")));
    EXPECT_TRUE(window.settingsPath().endsWith(QStringLiteral("/Korvane")));
    EXPECT_EQ(window.trText(136), QStringLiteral("Cannot load configuration file!"));
    EXPECT_EQ(window.scaleToDPI(15), 15);
    window.setStatusText(4, QStringLiteral("ignored"));
    ASSERT_TRUE(window.action(KVS::Names::editorNew));
    EXPECT_TRUE(window.action(KVS::Names::editorNew)->text().isEmpty()) << "texts come with the first retranslation";
    window.retranslate();
    EXPECT_EQ(window.action(KVS::Names::editorNew)->text(), QStringLiteral("New"));
    // An unknown action name gives null, so callers must check the result.
    EXPECT_EQ(window.action("no_such_action"), nullptr);
}

TEST(MainWindow, AsksInABoxOfTheQuestionsKind)
{
    EInterface window;
    // The icon follows the severity with one exception, the second row: a question that offers
    // only OK has nothing to decide and appears as information.
    const struct
    {
        KV::Interface::Severity severity;
        unsigned buttons;
        KV::Interface::Button defaultButton;
        QMessageBox::Icon icon;
    } cases[] = {
        {KV::Interface::Question, KV::Interface::Yes | KV::Interface::No, KV::Interface::No, QMessageBox::Question},
        {KV::Interface::Question, KV::Interface::Ok, KV::Interface::Ok, QMessageBox::Information},
        {KV::Interface::Information, KV::Interface::Ok, KV::Interface::Ok, QMessageBox::Information},
        {KV::Interface::Warning, KV::Interface::Ok, KV::Interface::Ok, QMessageBox::Warning},
        {KV::Interface::Critical, KV::Interface::Ok, KV::Interface::Ok, QMessageBox::Critical},
    };
    for (const auto& row : cases) {
        // Reset for each row to an icon that no row expects, so a value from the row before cannot
        // pass.
        QMessageBox::Icon shown = QMessageBox::NoIcon;
        // The question blocks in its own event loop until it is answered, so the answer has to
        // come from a timer that fires inside that loop. It repeats because the box may not be up
        // at the first tick.
        QTimer answer;
        answer.setInterval(5);
        QObject::connect(&answer, &QTimer::timeout, [&shown] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            // The icon is read before the click, since the click closes the box.
            shown = box->icon();
            // Clicking the default button makes the expected return value the same as the default
            // passed in.
            box->defaultButton()->click();
        });
        answer.start();
        EXPECT_EQ(window.ask(row.severity, "Title", "Text", row.buttons, row.defaultButton), row.defaultButton);
        EXPECT_EQ(shown, row.icon) << "a question that offers nothing but OK tells: " << row.buttons;
    }
}

TEST(MainWindow, StartsShownAndStoresItsLayoutOnClose)
{
    KVS::ConfigManager* store = KVS::ConfigManager::instance();
    store->loadDefaults();
    // With the confirmation switched off, closing the window needs no answer from a user.
    store->values[QLatin1String(KVS::Names::confirmClose)] = false;
    // The position and size differ from the defaults, such as the width of 580, so the geometry
    // check proves that the window took them from the store.
    store->values[QLatin1String(KVS::Names::windowLeft)] = 10;
    store->values[QLatin1String(KVS::Names::windowTop)] = 20;
    store->values[QLatin1String(KVS::Names::windowWidth)] = 800;
    store->values[QLatin1String(KVS::Names::windowHeight)] = 600;
    {
        EInterface window;
        window.start();
        EXPECT_TRUE(window.isVisible());
        EXPECT_TRUE(window.started());
        EXPECT_EQ(window.geometry(), QRect(10, 20, 800, 600));
        // The shared graphics pane is workspace 1, its widget in the central area.
        auto* graphics = qobject_cast<KV::GraphicsWorkspace*>(window.defaultWorkspace(KV::Interface::WorkspaceGraphics));
        ASSERT_TRUE(graphics);
        EXPECT_TRUE(window.isAncestorOf(graphics->widget()));
        // Closing is the step that stores the layout; the values are read back after the window is
        // gone.
        EXPECT_TRUE(window.close());
    }
    EXPECT_EQ(store->values.value(QLatin1String(KVS::Names::windowWidth)).toInt(), 800);
    EXPECT_EQ(store->values.value(QLatin1String(KVS::Names::mainToolbar)).toInt(), int(Qt::TopToolBarArea));
    // There is no fixture here to reset the shared store, so the test does it itself.
    store->loadDefaults();
}

} // namespace
