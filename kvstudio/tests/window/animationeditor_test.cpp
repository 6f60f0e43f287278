/*
 * These tests open the ryuu character in the main window and drive the animation editor through
 * window actions, the timeline and the organizer. Most go through a shared helper that opens the
 * project, hands it to the engine and navigates to the AIR file. A second helper closes the file's
 * tab and checks that project, editor and timeline cope without it. The status bar test opens the
 * project itself, because it must alter a file on disk first.
 */
#include "window/modalanswers.h"
#include "window/windowtest.h"

#include "shell/eengine.h"

#include "kv/animeditor/animationeditor.h"
#include "kv/code/animationcode.h"
#include "kv/graphics/graphicsworkspace.h"
#include "kv/graphics/timelinewidget.h"
#include "kv/core/names.h"
#include "kv/models/organizableobject.h"
#include "kv/organizer/organizereditor.h"
#include "kv/project/project.h"
#include "support/kvtest.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QStatusBar>
#include <QTabBar>

#include <algorithm>

namespace {

// The cast gives null when the workspace is of another class, and callers here dereference the
// result unchecked.
KV::GraphicsWorkspace* graphicsWorkspace(EInterface& window)
{
    return qobject_cast<KV::GraphicsWorkspace*>(window.defaultWorkspace(KV::Interface::WorkspaceGraphics));
}

} // namespace

// A character's AIR file in the engine's animation editor on the graphics workspace.
class AnimationWindowTest : public WindowTest
{
protected:
    // The project has to be open before the engine gets it and before the navigation. Each failing
    // step returns null, so a test must assert on the result before using it. The project is also
    // kept in the member that closeTab() reads.
    KV::AnimationEditor* showAir()
    {
        project = openRyuu();
        if (!project)
            return nullptr;
        window->resize(1400, 900);
        mugen()->setProject(project);
        if (!window->navigateTo(content(QStringLiteral("chars/ryuu/ryuu.air")), 0u, 0u, false))
            return nullptr;
        return dynamic_cast<KV::AnimationEditor*>(window->currentEditor());
    }
    // Closes the current file tab, declining to save; the editor must forget the file.
    void closeTab(KV::AnimationEditor* editor)
    {
        // The answer is prepared before the tab closes, because a modal question would run inside
        // that call and hold up the test.
        ModalAnswers answers;
        answers.button(QMessageBox::No);
        auto* tabs = window->findChild<QTabBar*>(QStringLiteral("file_tabs"));
        // A failed assertion leaves only this helper; the calling test goes on after it.
        ASSERT_TRUE(tabs);
        // The slot is called by its name as a string, so renaming it still compiles and fails only
        // at run time.
        QMetaObject::invokeMethod(window.get(), "fileTabClosed", Q_ARG(int, tabs->currentIndex()));
        EXPECT_TRUE(project->filesByType(KV::Project::Animations).isEmpty());
        EXPECT_EQ(editor->currentAnimation(), nullptr);
        EXPECT_EQ(editor->currentFrame(), nullptr);
        // Moving the tick and painting the window run the timeline and drawing code once more, now
        // with no animation to work on.
        graphicsWorkspace(*window)->timeLine()->setCurrentTick(5);
        window->grab();
    }

    // Set by showAir() or by the test itself; closeTab() needs it non-null.
    KV::Project* project = nullptr;
};

TEST_F(AnimationWindowTest, AnimationFilesOpenInTheEnginesAnimationEditor)
{
    KV::AnimationEditor* editor = showAir();
    ASSERT_TRUE(editor);
    EXPECT_STREQ(editor->name(), "animations");
    EXPECT_EQ(window->currentWorkspace(), graphicsWorkspace(*window));
    ASSERT_TRUE(editor->currentAnimation());
    EXPECT_EQ(editor->currentFrame(), editor->currentAnimation()->frameAt(0));
    const QImage shot = window->grab().toImage();
    QDir().mkpath(KVTest::outputPath());
    EXPECT_TRUE(shot.save(KVTest::outputPath(QStringLiteral("main_window_air.png"))));
}

TEST_F(AnimationWindowTest, ClosingTheFileWhilePlaying)
{
    KV::AnimationEditor* editor = showAir();
    ASSERT_TRUE(editor);
    window->action("anim_play")->trigger();
    EXPECT_TRUE(graphicsWorkspace(*window)->timeLine()->isPlaying());
    // The tick is moved off the start, so the file closes in the middle of a running animation.
    graphicsWorkspace(*window)->timeLine()->setCurrentTick(3);
    closeTab(editor);
}

TEST_F(AnimationWindowTest, ClosingTheFileWithTheCodeDialogOpen)
{
    KV::AnimationEditor* editor = showAir();
    ASSERT_TRUE(editor);
    window->action("anim_code")->trigger();
    closeTab(editor);
}

// With the organizer shown, it holds the animations of the file in the editor, and a
// double click on one of them selects it there.
TEST_F(AnimationWindowTest, TheOrganizerListsTheAnimations)
{
    // The option is set before the file opens, so the organizer is already shown when the editor
    // receives its animations.
    window->setOption(QLatin1String(KV::Names::showOrganizer), true);
    KV::AnimationEditor* editor = showAir();
    ASSERT_TRUE(editor);
    auto* organizer = qobject_cast<KV::OrganizerEditor*>(window->defaultExtraEditor(KV::Interface::ExtraEditorOrganizer));
    ASSERT_TRUE(organizer);
    ASSERT_TRUE(organizer->object());
    // Compared by identity: the organizer works on the editor's own file and not on a copy of it.
    EXPECT_EQ(organizer->object(), dynamic_cast<KV::OrganizableObject*>(editor->currentFile()));
    ASSERT_TRUE(editor->currentAnimation());
    const KV::AnimationCode* first = editor->currentAnimation();
    // Rows count from zero, so 3 is the fourth animation. Emitting the signal stands for the
    // user's double click.
    emit organizer->itemClicked(3);
    ASSERT_TRUE(editor->currentAnimation());
    EXPECT_NE(editor->currentAnimation(), first) << "the fourth animation is shown";
}

// Away from the animation editor its menu still leads back: a command makes it current on
// the shown file.
TEST_F(AnimationWindowTest, TheMenuLeadsBackAfterAnotherEditor)
{
    KV::AnimationEditor* editor = showAir();
    ASSERT_TRUE(editor);
    window->switchEditor(mugen()->editor(QStringLiteral("sprites")));
    ASSERT_NE(window->currentEditor(), editor);
    for (const char* name : {"anim_add", "anim_editcode", "anim_play"})
        EXPECT_TRUE(window->action(name)->isEnabled()) << name;
    window->action("anim_play")->trigger();
    EXPECT_EQ(window->currentEditor(), editor);
    EXPECT_TRUE(window->action("anim_play")->isChecked());
}

// The status bar tells of the file shown: after a state file with an error, the animation
// file's picture shows its guides, not the state file's error count.
TEST_F(AnimationWindowTest, TheStatusBarTellsOfTheAnimationShown)
{
    // The faulty state is appended before the project opens, so that the error is there when the
    // file is first read.
    QFile cns(content(QStringLiteral("chars/ryuu/ryuu.cns")));
    ASSERT_TRUE(cns.open(QIODevice::Append));
    cns.write("\r\n[State 170, wrong]\r\ntype = Null\r\ntrigger1 = Fifelse(1, 1, 1)\r\n");
    cns.close();
    project = openRyuu();
    ASSERT_TRUE(project);
    mugen()->setProject(project);
    // Reads the labels at the moment of the call, so it is called again after each navigation.
    const auto fields = [this] {
        QStringList texts;
        for (const QLabel* label : window->statusBar()->findChildren<QLabel*>())
            texts << label->text();
        return texts;
    };
    ASSERT_TRUE(window->navigateTo(content(QStringLiteral("chars/ryuu/ryuu.cns")), 5u, 0u, false));
    // This check comes first to prove the exact wording. Without it, the later check for the
    // text's absence would also pass if the message were merely phrased differently.
    ASSERT_TRUE(fields().contains(QStringLiteral("Syntax error count: 1"))) << qPrintable(fields().join(QLatin1String(" | ")));
    ASSERT_TRUE(window->navigateTo(content(QStringLiteral("chars/ryuu/ryuu.air")), 0u, 0u, false));
    ASSERT_TRUE(dynamic_cast<KV::AnimationEditor*>(window->currentEditor()));
    const QStringList shown = fields();
    EXPECT_FALSE(shown.contains(QStringLiteral("Syntax error count: 1"))) << qPrintable(shown.join(QLatin1String(" | ")));
    // Only the start of the text is compared, since the guide's value follows it.
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](const QString& text) { return text.startsWith(QLatin1String("Horizontal guide: ")); }))
        << qPrintable(shown.join(QLatin1String(" | ")));
}
