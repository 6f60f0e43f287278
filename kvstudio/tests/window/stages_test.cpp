#include "window/windowtest.h"

#include "shell/eengine.h"

#include "kv/code/codedocument.h"
#include "kv/code/codenodefile.h"
#include "kv/core/names.h"
#include "kv/editor/editor.h"
#include "kv/editor/fileeditor.h"
#include "kv/editor/workspace.h"
#include "kv/models/organizableobject.h"
#include "kv/organizer/organizereditor.h"
#include "kv/project/project.h"
#include "kv/render/glrenderwidget.h"
#include "support/glsupport.h"
#include "support/kvtest.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QScrollBar>
#include <QWidget>

// Each open stage has a working background editor: its menu makes the editor current
// on the stage shown, also after another stage had it.
TEST_F(WindowTest, EveryStageGetsAWorkingBackgroundEditor)
{
    content(QStringLiteral("stages/pacman.def"));
    const QString second = m_folder.filePath(QStringLiteral("stages/mrhodesert.def"));
    for (const char* file : {"stages/mrhodesert.def", "stages/mrhodesert.sff"})
        ASSERT_TRUE(QFile::copy(KVTest::fixturePath(QLatin1String(file)), m_folder.filePath(QLatin1String(file))));
    for (const QString& stage : {content(QStringLiteral("stages/pacman.def")), second}) {
        SCOPED_TRACE(stage.toStdString());
        window->openProject(stage);
        // The engine makes its editors with the first project.
        auto* backgrounds = qobject_cast<KV::FileEditor*>(mugen()->editor(QStringLiteral("backgrounds")));
        ASSERT_TRUE(backgrounds);
        ASSERT_EQ(window->currentProject()->fileName(), stage);
        ASSERT_NE(window->currentEditor(), backgrounds);
        for (const char* name : {"bgs_add", "bgs_play", "bgs_pause", "bgs_stop"})
            EXPECT_TRUE(window->action(name)->isEnabled()) << name;
        window->action("bgs_play")->trigger();
        EXPECT_EQ(window->currentEditor(), backgrounds);
        ASSERT_TRUE(backgrounds->currentFile());
        EXPECT_EQ(backgrounds->currentFile()->project(), window->currentProject());
        EXPECT_TRUE(window->action("bgs_play")->isChecked()) << "playing";
    }
}

// A background editor drawn with OpenGL, shown and then closed with its window, leaves
// nothing behind that the style sheet of the next window would reach.
TEST_F(WindowTest, AClosedOpenGLBackgroundEditorLeavesNothingForTheNextWindow)
{
    KV_REQUIRE_OPENGL();
    const QString second = m_folder.filePath(QStringLiteral("stages/mrhodesert.def"));
    content(QStringLiteral("stages/pacman.def"));
    for (const char* file : {"stages/mrhodesert.def", "stages/mrhodesert.sff"})
        ASSERT_TRUE(QFile::copy(KVTest::fixturePath(QLatin1String(file)), m_folder.filePath(QLatin1String(file))));
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        for (const QString& stage : {content(QStringLiteral("stages/pacman.def")), second}) {
            window->openProject(stage);
            window->action("bgs_play")->trigger();
            ASSERT_TRUE(window->currentWorkspace());
            QWidget* pane = window->currentWorkspace()->widget();
            ASSERT_TRUE(pane);
            EXPECT_TRUE(pane->findChild<KV::GLRenderWidget*>()) << "drawn with OpenGL";
        }
        // The next window applies its configuration, style sheet included.
        TearDown();
        SetUp();
    }
}

// With the organizer shown, it lists the elements of the definition in the background
// editor, and its double click selects one there.
TEST_F(WindowTest, TheOrganizerListsTheBackgroundElements)
{
    window->setOption(QLatin1String(KV::Names::showOrganizer), true);
    window->openProject(content(QStringLiteral("stages/pacman.def")));
    ASSERT_TRUE(window->navigateTo(content(QStringLiteral("stages/pacman.def")), 7, 0u, 0u, false));
    ASSERT_STREQ(window->currentEditor() ? window->currentEditor()->name() : "", "backgrounds");
    auto* organizer = KV::OrganizerEditor::of(window.get());
    ASSERT_TRUE(organizer);
    ASSERT_TRUE(organizer->object());
    EXPECT_GT(organizer->object()->rowCount(), 3);
    auto* selector = qobject_cast<QScrollBar*>(window->control(QStringLiteral("bgs_sel")));
    ASSERT_TRUE(selector);
    emit organizer->itemClicked(3);
    EXPECT_EQ(selector->value(), 3);
}

// Copying one element and pasting over another through the window's Edit actions leaves two
// identical sections in pacman.def; Undo brings the pasted-over one back.
TEST_F(WindowTest, PastingAnElementOverAnotherReplacesIt)
{
    const QString stage = content(QStringLiteral("stages/pacman.def"));
    window->openProject(stage);
    ASSERT_TRUE(window->navigateTo(stage, 7, 0u, 0u, false));
    ASSERT_STREQ(window->currentEditor() ? window->currentEditor()->name() : "", "backgrounds");
    auto* backgrounds = qobject_cast<KV::FileEditor*>(window->currentEditor());
    auto* backgroundFile = backgrounds ? dynamic_cast<KV::CodeNodeFile*>(backgrounds->currentFile()) : nullptr;
    KV::CodeDocument* document = backgroundFile ? backgroundFile->document() : nullptr;
    ASSERT_TRUE(document);
    auto* selector = qobject_cast<QScrollBar*>(window->control(QStringLiteral("bgs_sel")));
    ASSERT_TRUE(selector);
    const QString before = document->toPlainText();
    const QStringList lines = before.split(QLatin1Char('\n'));
    // [bg maze] is lines 62 to 68 with its blank line, [bg maze_pellets] 69 to 76.
    ASSERT_EQ(lines.at(61), QStringLiteral("[bg maze]"));
    ASSERT_EQ(lines.at(68), QStringLiteral("[bg maze_pellets]"));
    selector->setValue(1);
    window->action("edit_copy")->trigger();
    selector->setValue(2);
    window->action("edit_paste")->trigger();
    const QStringList expected = lines.mid(0, 68) + lines.mid(61, 7) + lines.mid(76);
    EXPECT_EQ(document->toPlainText().toStdString(), expected.join(QLatin1Char('\n')).toStdString());
    EXPECT_EQ(selector->maximum(), lines.filter(QRegularExpression(QStringLiteral("^\\[bg "), QRegularExpression::CaseInsensitiveOption)).size() - 1)
        << "as many elements as before";
    window->resize(1500, 1000);
    QCoreApplication::processEvents();
    const QImage shot = window->grab().toImage();
    QDir().mkpath(KVTest::outputPath());
    EXPECT_TRUE(shot.save(KVTest::outputPath(QStringLiteral("background_editor_paste.png"))));
    window->action("edit_undo")->trigger();
    EXPECT_EQ(document->toPlainText(), before);
}
