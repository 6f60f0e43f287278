/*
 * Checks how the main window opens, where its file dialogs start and whether an icon lookup fails
 * while it is used. The geometry test builds its own windows, one for each stored rectangle, since
 * the values must be in the store before a window starts; the others use the window of the
 * fixture.
 */
#include "window/modalanswers.h"
#include "window/windowtest.h"

#include "managers/configmanager.h"
#include "shell/eengine.h"
#include "shell/names.h"

#include "kv/code/textcodecs.h"
#include "kv/editor/editor.h"
#include "kv/project/project.h"
#include "support/kvtest.h"

#include <QDir>
#include <QFileDialog>
#include <QScreen>
#include <QStringList>

namespace {

TEST_F(WindowTest, FirstStartOpensOnTheScreenLargeEnoughForItsPanes)
{
    const QRect screen = window->screen()->availableGeometry();
    // The frame includes the title bar, which geometry() leaves out; its top must not lie above
    // the screen.
    const QRect frame = window->frameGeometry();
    EXPECT_TRUE(screen.contains(window->geometry())) << window->geometry().x() << "," << window->geometry().y();
    EXPECT_GE(frame.top(), screen.top());
    EXPECT_GE(window->width(), screen.width() * 3 / 4);
    EXPECT_GE(window->height(), screen.height() * 3 / 4);
}

TEST(MainWindowGeometry, AStoredGeometryIsKeptUnlessItsTitleBarWouldLeaveTheScreen)
{
    // No fixture prepares this test, so the codecs are set up before the first window is built.
    KV::TextCodecs::initialize();
    KVS::ConfigManager* store = KVS::ConfigManager::instance();
    const struct
    {
        QRect stored;
        bool kept;
    } cases[] = {
        {{10, 20, 800, 600}, true},
        {{100, 40, 2000, 1500}, true},  // larger than the screen, still reachable
        {{0, 0, 580, 750}, false},      // the shipped defaults
        {{-5000, 40, 800, 600}, false}, // on no screen
        {{10, 20, 0, 600}, false},
    };
    for (const auto& row : cases) {
        store->loadDefaults();
        // No answer is queued for a question on closing, so it is switched off to let close()
        // return true.
        store->values[QLatin1String(KVS::Names::confirmClose)] = false;
        store->values[QLatin1String(KVS::Names::windowLeft)] = row.stored.x();
        store->values[QLatin1String(KVS::Names::windowTop)] = row.stored.y();
        store->values[QLatin1String(KVS::Names::windowWidth)] = row.stored.width();
        store->values[QLatin1String(KVS::Names::windowHeight)] = row.stored.height();
        EInterface window;
        window.start();
        // For a rectangle that is not kept, only a difference is required; where the window goes
        // instead is not checked.
        EXPECT_EQ(window.geometry() == row.stored, row.kept) << row.stored.x() << "," << row.stored.y();
        EXPECT_TRUE(window.close());
    }
    // The store is shared by the whole process; the last row's values must not reach later tests.
    store->loadDefaults();
}

TEST_F(WindowTest, OpenDialogsStartInTheLastFolderElseAtHome)
{
    QStringList folders;
    auto folderOf = [&folders](QWidget* widget) {
        auto* dialog = qobject_cast<QFileDialog*>(widget);
        if (!dialog)
            return false;
        folders << dialog->directory().absolutePath();
        // Cancelled once its folder is noted, so no file is opened and only openRyuu() comes
        // between the first dialog and the other two.
        dialog->reject();
        return true;
    };
    {
        ModalAnswers answers;
        answers.then(folderOf);
        window->fileOpen();
    }
    ASSERT_TRUE(openRyuu());
    {
        ModalAnswers answers;
        answers.then(folderOf).then(folderOf);
        window->fileOpenSingle();
        window->fileOpenArchive();
    }
    const QString ryuu = QFileInfo(content(QStringLiteral("chars/ryuu/ryuu.def"))).absolutePath();
    EXPECT_EQ(folders, (QStringList{QDir::homePath(), ryuu, ryuu}));
}

// A window whose start and use are listened to for the debug lines of icon lookups.
class IconLookupTest : public WindowTest
{
protected:
    void SetUp() override
    {
        s_missing.clear();
        // Installed before the window is built so that lookups during its start are heard;
        // TearDown() goes the other way round and hands back the old handler last.
        m_previous = qInstallMessageHandler(&IconLookupTest::record);
        WindowTest::SetUp();
    }
    void TearDown() override
    {
        WindowTest::TearDown();
        qInstallMessageHandler(m_previous);
    }

    // Static because Qt takes a plain function pointer. Other messages are dropped, not passed on
    // to the previous handler.
    static void record(QtMsgType, const QMessageLogContext&, const QString& message)
    {
        if (message.startsWith(QLatin1String("Missing icon")))
            s_missing << message;
    }

    static QStringList s_missing;
    QtMessageHandler m_previous = nullptr;
};

QStringList IconLookupTest::s_missing;

TEST_F(IconLookupTest, NoIconIsMissingInASessionThatOpensEveryEditor)
{
    EXPECT_EQ(s_missing, QStringList()) << "at start";
    ASSERT_TRUE(openRyuu());
    window->openProject(content(QStringLiteral("stages/pacman.def")));
    for (unsigned project = 0; project < window->projectCount(); ++project) {
        window->navigateTo(window->projectAt(project)->fileName(), 0u, 0u, false);
        for (int type = 0; type <= 7; ++type) {
            // A type may have no editor; editor() then gives null and the type is skipped.
            if (KV::Editor* editor = mugen()->editor(type))
                window->switchEditor(editor);
        }
    }
    window->showIssues();
    window->showAdvSearch();
    EXPECT_EQ(s_missing, QStringList());
}

} // namespace
