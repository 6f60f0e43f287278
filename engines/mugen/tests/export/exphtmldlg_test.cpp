/*
 * Drives the HTML export dialog through its widgets, on fixture projects and on new characters,
 * and checks what the widgets show and what info() hands to the export. Widgets are looked up by
 * object name, so renaming one in the form breaks these tests at run time, not at compile time.
 * Where a click or a tool opens a modal window, a ModalScript is given its answers first, because
 * the call does not return until that window has closed. The Project is declared before the dialog
 * that gets a raw pointer to it, so the dialog is destroyed first.
 */
#include "export/exphtmldlg.h"

#include "document/mcodedocument.h"
#include "plugin/mengine.h"
#include "project/mproject.h"
#include "support/modalscript.h"
#include "support/projectfixture.h"

#include "kv/code/codedocument.h"
#include "support/kvtest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using Project = std::unique_ptr<MProject, ProjectTest::ProjectDeleter>;

// The search goes through the whole widget tree below the dialog. A widget with the right name but
// another type counts as missing too.
template <typename T>
T* child(const QDialog& dialog, const char* name)
{
    T* widget = dialog.findChild<T*>(QLatin1String(name));
    if (!widget)
        KVTest::failTest(std::string("no child ") + name);
    return widget;
}

// The caller owns the bare pointer and puts it in a Project at once.
MProject* fixture(const char* path)
{
    return ProjectTest::open(KVTest::fixturePath(QLatin1String(path)));
}

// A new character whose definition gives that local coordinate space.
MProject* characterWithSpace(const char* localcoord)
{
    auto* project = static_cast<MProject*>(ProjectTest::engine().createProject(nullptr, MProject::Character, 0x6));
    // Replacing the text of the main document saves a fixture file per size: "100, 50" becomes the
    // line "localcoord = 100, 50".
    project->mainDocument()->fromString(QStringLiteral("[Info]\nname = \"Space\"\nlocalcoord = %1\n")
                                            .arg(QLatin1String(localcoord)));
    return project;
}

// Object names of the options that follow the emulator box: a character has them disabled until
// the box is ticked, a stage has them enabled from the start.
const char* const RenderingOptions[] = {"bkgrnd",   "frame_start", "duration", "fps",  "shared_pal",
                                        "static_w", "static_h",    "gif_w",    "gif_h"};

TEST(ExpHtmlDlg, AStageAlwaysRendersWithTheEmulator)
{
    Project stage(fixture("stages/pacman.def"));
    ASSERT_TRUE(stage);
    ExpHtmlDlg dialog(nullptr, stage.get());
    // A child of a window that was never shown reports isVisible() as false, so the visibility
    // checks need this call.
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Export to HTML"));
    EXPECT_FALSE(child<QTableView>(dialog, "cmds")->isVisible());
    EXPECT_FALSE(child<QWidget>(dialog, "cmd_lb")->isVisible());
    EXPECT_TRUE(child<QGroupBox>(dialog, "static_res")->isVisible());
    auto* emulator = child<QCheckBox>(dialog, "emulator");
    EXPECT_TRUE(emulator->isChecked());
    // Ticked and disabled together: the user sees that the emulator is used and cannot turn it
    // off.
    EXPECT_FALSE(emulator->isEnabled());
    EXPECT_EQ(child<QSpinBox>(dialog, "fps")->value(), 30);
    for (const char* name : RenderingOptions)
        EXPECT_TRUE(child<QWidget>(dialog, name)->isEnabled()) << name;
    // The folder depends on the kind of project: layouts/stage here, layouts/char for a character.
    EXPECT_EQ(dialog.layoutsFolder(), KVTest::sourcePath(QStringLiteral("engines/mugen/layouts/stage/")));
    EXPECT_EQ(child<QComboBox>(dialog, "lay")->currentText(), QStringLiteral("Classic"));
    EXPECT_TRUE(dialog.info().useEmulator);
}

TEST(ExpHtmlDlg, ACharacterTicksTheEmulatorForItsRenderingOptions)
{
    Project character(fixture("chars/raptor/raptor.def"));
    ASSERT_TRUE(character);
    ExpHtmlDlg dialog(nullptr, character.get());
    dialog.show();
    EXPECT_TRUE(child<QTableView>(dialog, "cmds")->isVisible());
    // The count belongs to the raptor fixture and changes with its commands.
    EXPECT_EQ(child<QTableView>(dialog, "cmds")->model()->rowCount(), 35);
    const QTableView* table = child<QTableView>(dialog, "cmds");
    // QTableView makes sizeHintForColumn() protected while QAbstractItemView has it public, hence
    // the second pointer to the same table.
    const QAbstractItemView* rows = table;
    for (int column = 0; column < 2; ++column)
        EXPECT_GE(table->columnWidth(column), rows->sizeHintForColumn(column)) << "names and commands read whole";
    EXPECT_FALSE(child<QGroupBox>(dialog, "static_res")->isVisible());
    EXPECT_EQ(child<QSpinBox>(dialog, "fps")->value(), 60);
    auto* emulator = child<QCheckBox>(dialog, "emulator");
    EXPECT_FALSE(emulator->isChecked());
    for (const char* name : RenderingOptions)
        EXPECT_FALSE(child<QWidget>(dialog, name)->isEnabled()) << name;
    // The options must follow the box while the dialog is open, not just when it is built.
    emulator->setChecked(true);
    for (const char* name : RenderingOptions)
        EXPECT_TRUE(child<QWidget>(dialog, name)->isEnabled()) << name;
    EXPECT_EQ(dialog.info().layout,
              KVTest::sourcePath(QStringLiteral("engines/mugen/layouts/char/Classic/layout.html")));

    // Every shown widget lies in the form and has the height its content needs.
    QCoreApplication::processEvents();
    for (const QWidget* widget : dialog.findChildren<QWidget*>()) {
        // Unnamed widgets and those named "qt_..." are inner parts that Qt makes itself, such as
        // the viewport of a scroll area; the form does not lay them out.
        if (!widget->isVisible() || widget->objectName().isEmpty() || widget->objectName().startsWith(QLatin1String("qt_")))
            continue;
        // A widget's own position is relative to its parent, so it is mapped to the dialog before
        // the two rectangles are compared.
        const QRect inDialog(widget->mapTo(&dialog, QPoint(0, 0)), widget->size());
        EXPECT_TRUE(dialog.rect().contains(inDialog)) << widget->objectName().toStdString();
        // A label that wraps its text needs more height the narrower it is, so its need is asked
        // for at the width it really has.
        const int needed = widget->hasHeightForWidth() ? widget->heightForWidth(widget->width())
                                                       : widget->minimumSizeHint().height();
        EXPECT_GE(widget->height(), needed) << widget->objectName().toStdString();
    }
    // The picture is for looking at; nothing is compared with it.
    dialog.grab().save(KVTest::outputPath(QStringLiteral("exphtmldlg.png")));
}

TEST(ExpHtmlDlg, TheResolutionsTakeTheLocalSpaceWithinTheirRanges)
{
    // Width and height are limited separately, to 320 to 1920 and 240 to 1080, so the shape may
    // change: 3000 x 2000 becomes 1920 x 1080 and 100 x 50 becomes 320 x 240.
    const struct
    {
        const char* localcoord;
        QSize size;
    } cases[] = {{"1280, 720", QSize(1280, 720)}, {"3000, 2000", QSize(1920, 1080)}, {"100, 50", QSize(320, 240)}};
    for (const auto& c : cases) {
        Project project(characterWithSpace(c.localcoord));
        ExpHtmlDlg dialog(nullptr, project.get());
        EXPECT_EQ(dialog.info().staticSize, c.size) << c.localcoord;
        EXPECT_EQ(dialog.info().gifSize, c.size) << c.localcoord;
    }
}

TEST(ExpHtmlDlg, TheOptionsReachTheExportAsTyped)
{
    Project character(fixture("chars/raptor/raptor.def"));
    ASSERT_TRUE(character);
    ExpHtmlDlg dialog(nullptr, character.get());
    child<QPlainTextEdit>(dialog, "text")->setPlainText(QStringLiteral("one\ntwo & <three>\nfour"));
    child<QSpinBox>(dialog, "duration")->setValue(5);
    child<QCheckBox>(dialog, "bold")->setChecked(true);
    child<QCheckBox>(dialog, "shared_pal")->setChecked(false);
    const MProject::HTMLInfo info = dialog.info();
    // Line ends become <br/>, while & and <three> pass through unescaped, since the typed text may
    // hold markup.
    EXPECT_EQ(info.text, QStringLiteral("one<br/>two & <three><br/>four"));
    // The duration is handed over in frames: 5 typed at 60 frames per second gives 300.
    EXPECT_EQ(info.duration, 300);
    EXPECT_EQ(info.frameRate, 60);
    EXPECT_TRUE(info.boldNames);
    EXPECT_FALSE(info.horizontalLine);
    EXPECT_FALSE(info.sharedPalette);
    EXPECT_EQ(info.background, QColor(Qt::white));
}

TEST(ExpHtmlDlg, CancellingTheColourKeepsTheBackground)
{
    Project stage(fixture("stages/pacman.def"));
    ExpHtmlDlg dialog(nullptr, stage.get());
    MugenTest::ModalScript script;
    script.cancel();
    // The click returns after the colour window has closed, so the cancel has to be scripted
    // before it.
    child<QPushButton>(dialog, "bkgrnd")->click();
    EXPECT_TRUE(script.done());
    EXPECT_EQ(dialog.info().background, QColor(Qt::white));
    EXPECT_EQ(child<QWidget>(dialog, "bkgrnd_color")->styleSheet(), QStringLiteral("background-color: #ffffff;"));
}

// OK asks for the page and exports; what failed is shown to the user.
TEST(ExpHtmlDlg, OkExportsThePageAndShowsWhatFailed)
{
    QTemporaryDir dir;
    Project character(fixture("chars/raptor/raptor.def"));
    ASSERT_TRUE(character);
    const QString page = dir.filePath(QStringLiteral("raptor.html"));
    {
        ExpHtmlDlg dialog(nullptr, character.get());
        MugenTest::ModalScript script;
        script.pick({page});
        // exec() blocks, so the click on OK is queued first and runs in the dialog's own event
        // loop. The dialog is the timer's context, so the lambda cannot run after the dialog is
        // gone.
        QTimer::singleShot(0, &dialog, [&dialog] {
            child<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Ok)->click();
        });
        EXPECT_EQ(dialog.exec(), QDialog::Accepted);
        EXPECT_TRUE(script.done());
        EXPECT_TRUE(script.unexpected.isEmpty()) << script.unexpected.join(QLatin1Char(',')).toStdString();
    }
    // The pictures go to "images" beside the page and take its base name as prefix: raptor.html
    // gives raptor_anim_12.gif, the one for the last of raptor's twelve palettes.
    EXPECT_TRUE(QFile::exists(page));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("images/raptor_anim_12.gif"))));

    // The list of questions is shared between tests, so it is emptied before the single expected
    // one is counted.
    ProjectTest::ui().questions.clear();
    {
        ExpHtmlDlg dialog(nullptr, character.get());
        // With no entry in the box there is no layout to export with, which makes the export fail
        // after the file was picked.
        child<QComboBox>(dialog, "lay")->clear();
        MugenTest::ModalScript script;
        script.pick({dir.filePath(QStringLiteral("again.html"))});
        QTimer::singleShot(0, &dialog, [&dialog] {
            child<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Ok)->click();
        });
        dialog.exec();
    }
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("again.html"))));
    ASSERT_EQ(ProjectTest::ui().questions.size(), 1);
    EXPECT_TRUE(ProjectTest::ui().questions.first().text.contains(QLatin1String("layout")));
}

TEST(ExpHtmlDlg, TheToolOpensTheDialogOnAStage)
{
    Project stage(fixture("stages/pacman.def"));
    ProjectTest::ui().questions.clear();
    MugenTest::ModalScript script;
    // This runs while executeTool() is still waiting in the modal dialog; without the reject()
    // that call would not return.
    script.then([](QWidget* window) {
        EXPECT_TRUE(qobject_cast<ExpHtmlDlg*>(window));
        if (auto* dialog = qobject_cast<QDialog*>(window))
            dialog->reject();
    });
    ProjectTest::engine().executeTool(0, stage.get());
    EXPECT_TRUE(script.done());
    EXPECT_TRUE(ProjectTest::ui().questions.isEmpty());
}

} // namespace
