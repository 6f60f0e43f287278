/*
 * Tests the palette effect editor: its sprite selection, animated preview, effect fields, XML
 * templates and zoom. The fixture opens one character project, and each test makes its own dialog
 * on it. Time is driven by step(), which calls the timer's slot directly, so a test decides when a
 * tick passes. Templates are read from a temporary resource folder, which must be set up before
 * the dialog is made.
 */
#include "twoplayer/palfxdlg.h"
#include "twoplayer/toolrig.h"

#include "support/modalscript.h"

#include "kv/media/sprites.h"
#include "kv/project/project.h"
#include "kv/widgets/eimagewidget.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <utility>

namespace {

struct PalFXEditor : ::testing::Test
{
    void SetUp() override
    {
        project = ui.open(QStringLiteral("chars/ryuu/ryuu.def"));
        ASSERT_TRUE(project);
    }
    template <class T>
    T* child(PalFXDlg& dialog, const char* name)
    {
        // Null when no child has both this name and this type.
        return dialog.findChild<T*>(QLatin1String(name));
    }
    // Called by name through the meta-object, and at once, as the dialog lives in the same thread.
    // The real timer needs a running event loop, so without one the ticks are exactly the steps
    // made here.
    void step(PalFXDlg& dialog) { QMetaObject::invokeMethod(&dialog, "timerOut"); }
    // Loads the template of that row as a double click does.
    void load(PalFXDlg& dialog, int row)
    {
        auto* view = child<QListView>(dialog, "templates");
        // A row that the model does not have gives an invalid index, which is sent all the same;
        // the test with the empty folder relies on that.
        emit view->doubleClicked(view->model()->index(row, 0));
    }

    // Holds the opened project; the plain pointer below only refers to it.
    TwoPlayerTest::ToolInterface ui;
    KV::Project* project = nullptr;
};

TEST_F(PalFXEditor, OpensOnTheSelectedSpriteWithTheDefaults)
{
    PalFXDlg dialog(&ui);
    auto* sprites = dynamic_cast<KV::Sprites*>(project->file(KV::Project::Sprites));
    ASSERT_TRUE(sprites);
    auto* sel = child<QScrollBar>(dialog, "sel");
    // The scroll bar counts from 0 and the label from 1: with 10 sprites, value 0 reads "1 / 10".
    EXPECT_EQ(sel->maximum(), int(sprites->count()) - 1);
    EXPECT_EQ(child<QLabel>(dialog, "label")->text(),
              QStringLiteral("%1 / %2").arg(sel->value() + 1).arg(sprites->count()));
    EXPECT_FALSE(dialog.preview()->image().isNull());
    EXPECT_EQ(dialog.effect().controllerText(), PalFXEffect().controllerText());
    // In milliseconds, so about 60 ticks a second.
    EXPECT_EQ(dialog.timer().interval(), 16);
    EXPECT_TRUE(dialog.timer().isActive());
}

TEST_F(PalFXEditor, EachStepRecoloursThePaletteOnly)
{
    PalFXDlg dialog(&ui);
    // With the colour at 0 the effect leaves only grey, which is why the three channels of an
    // entry must be equal after one step.
    child<QSpinBox>(dialog, "color")->setValue(0);
    const QImage before = dialog.preview()->image();
    // The effect works on the colour table, so the rest of the test makes sense only for an
    // indexed image.
    ASSERT_EQ(before.format(), QImage::Format_Indexed8);
    step(dialog);
    const QImage shown = dialog.preview()->displayedImage();
    const QRgb entry = shown.colorTable().value(1);
    EXPECT_EQ(qRed(entry), qGreen(entry));
    EXPECT_EQ(qGreen(entry), qBlue(entry));
    EXPECT_EQ(dialog.tick(), 1);
    // The preview keeps two images: image() is the sprite as loaded, displayedImage() the
    // recoloured one. The effect must not leak into the first, or the steps would add up.
    EXPECT_EQ(dialog.preview()->image().colorTable(), before.colorTable()) << "the sprite keeps its own colours";
    child<QScrollBar>(dialog, "sel")->setValue(1);
    // Another sprite starts the effect from its beginning.
    EXPECT_EQ(dialog.tick(), 0);
}

TEST_F(PalFXEditor, ATemplateLoadsThroughTheFieldsAndRestartsTheTicks)
{
    QTemporaryDir resources;
    ui.resources = resources.path();
    QDir().mkpath(resources.filePath(QStringLiteral("engines/mugen/palFX")));
    // A failed ASSERT_TRUE in here leaves the lambda, not the test.
    const auto write = [&](const char* name, const char* xml) {
        QFile file(resources.filePath(QStringLiteral("engines/mugen/palFX/%1.xml").arg(QLatin1String(name))));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(xml);
    };
    // The factor 600 is above what the field accepts. The second file is broken on purpose, but
    // only after a complete add element.
    write("a", "<palfx><mul red=\"600\"/><invert/></palfx>");
    write("b", "<palfx><add red=\"7\"/><mul red=</palfx>");
    PalFXDlg dialog(&ui);
    step(dialog);
    load(dialog, 0);
    // The field cuts 600 down to 512 and the effect has 512 too, so the template's values pass
    // through the fields.
    EXPECT_EQ(child<QSpinBox>(dialog, "mulR")->value(), 512);
    EXPECT_EQ(dialog.effect().mul[0], 512);
    EXPECT_TRUE(child<QCheckBox>(dialog, "invert")->isChecked());
    EXPECT_EQ(dialog.tick(), 0);
    // The script must be ready before the load, because the message box blocks until a button is
    // pressed.
    MugenTest::ModalScript script;
    script.press(QMessageBox::Ok);
    load(dialog, 1);
    EXPECT_TRUE(script.done());
    ASSERT_EQ(script.titles.size(), 1);
    EXPECT_EQ(script.titles.first(), QStringLiteral("Error!"));
    EXPECT_TRUE(script.texts.first().startsWith(QStringLiteral("XML error '"))) << qPrintable(script.texts.first());
    // What was read before the XML error stays in effect: the 7 from the add element.
    EXPECT_EQ(dialog.effect().add[0], 7);
    child<QPushButton>(dialog, "def")->click();
    EXPECT_EQ(dialog.effect().controllerText(), PalFXEffect().controllerText());
}

TEST_F(PalFXEditor, ChoosingATemplateByClickOrKeysAppliesIt)
{
    QTemporaryDir resources;
    ui.resources = resources.path();
    QDir().mkpath(resources.filePath(QStringLiteral("engines/mugen/palFX")));
    for (const auto& [name, xml] : {std::pair<const char*, const char*>{"a", "<palfx><add red=\"30\"/></palfx>"},
                                    {"b", "<palfx><add red=\"60\"/></palfx>"}}) {
        QFile file(resources.filePath(QStringLiteral("engines/mugen/palFX/%1.xml").arg(QLatin1String(name))));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(xml);
    }
    PalFXDlg dialog(&ui);
    dialog.show();
    auto* view = child<QListView>(dialog, "templates");
    // The click below needs the list laid out on screen, as visualRect() gives the place to hit.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // Moves the tick off 0, so that the 0 after the click shows a restart.
    step(dialog);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                      view->visualRect(view->model()->index(0, 0)).center());
    EXPECT_EQ(dialog.effect().add[0], 30) << "one click";
    EXPECT_EQ(dialog.tick(), 0);
    // The click made row 0 current, so one key press goes to row 1, whose template adds 60.
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_EQ(dialog.effect().add[0], 60) << "the next one by the keys";
}

TEST_F(PalFXEditor, EmptyTemplateFolderAndNoSpritesNeverCrash)
{
    QTemporaryDir resources;
    ui.resources = resources.path();
    // Taken out before the dialog opens, so it starts with no sprite at all.
    project->removeFile(KV::Project::Sprites, 0);
    PalFXDlg dialog(&ui);
    EXPECT_EQ(child<QListView>(dialog, "templates")->model()->rowCount(), 0);
    EXPECT_EQ(child<QLabel>(dialog, "label")->text(), QStringLiteral("1 / 1"));
    EXPECT_TRUE(dialog.preview()->image().isNull());
    // There is nothing to recolour and no template to load; the test passes if both calls return.
    step(dialog);
    load(dialog, 0);
}

TEST_F(PalFXEditor, ZoomFollowsTheSlider)
{
    PalFXDlg dialog(&ui);
    auto* slider = child<QSlider>(dialog, "horizontalSlider");
    EXPECT_EQ(dialog.preview()->zoomFactor(), 1.0f);
    // Below 2 the slider gives fractions; for 2 and 9 the factor is the value less one, 1 and 8.
    // The factor 1.0 comes last because the dialog opens with it, so that setting it is a real
    // change.
    for (const auto& step : {std::make_pair(0, 0.25f), std::make_pair(1, 0.5f), std::make_pair(9, 8.0f),
                             std::make_pair(2, 1.0f)}) {
        slider->setValue(step.first);
        EXPECT_EQ(dialog.preview()->zoomFactor(), step.second);
    }
}

} // namespace
