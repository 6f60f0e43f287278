/*
 * Drives the sprite editor's dialogs through their child widgets, without showing them. Most tests
 * follow one path: construct the dialog with starting values, set widgets found by object name
 * through child(), then read the record back with getInfo() or getVersion(). SprAlign differs in
 * that it works on an archive directly, so its tests look at the sprites' axes and at the update
 * signal.
 */
#include "spriteeditor/addpal.h"
#include "spriteeditor/addspr.h"
#include "spriteeditor/resizespr.h"
#include "spriteeditor/savespr.h"
#include "spriteeditor/spralign.h"
#include "spriteeditor/spritesfixture.h"
#include "support/editorinterface.h"

#include "kv/projimport/sprimport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>

using namespace SpriteEditorTest;

namespace {

// Gives null unless a descendant has both this object name and this type, so renaming a widget in
// a form breaks the tests that look it up.
template <typename T>
T* child(const QWidget& dialog, const char* name)
{
    return dialog.findChild<T*>(QLatin1String(name));
}

} // namespace

TEST(AddSpr, FieldsGiveTheRecord)
{
    AddSpr dialog(nullptr, {3, 4}, {12, -4});
    AddSprInfo info = dialog.getInfo();
    EXPECT_EQ(info.axis, QPoint(12, -4));
    EXPECT_EQ(info.group, 0);
    EXPECT_EQ(info.palette, (KV::SubItem{3, 4}));
    // The mode is the combo box index plus one: index 0 gives 1 here, and index 2 gives 3 below.
    EXPECT_EQ(info.paletteMode, 1);
    EXPECT_EQ(info.anchor, 0);
    EXPECT_TRUE(info.oneInc);
    // Palette fields serve modes 2 and 3 only, but carry their values in every mode.
    EXPECT_FALSE(child<QSpinBox>(dialog, "pGrp")->isEnabled());
    child<QComboBox>(dialog, "pal")->setCurrentIndex(2);
    EXPECT_TRUE(child<QSpinBox>(dialog, "pIdx")->isEnabled());
    child<QRadioButton>(dialog, "TenInc")->setChecked(true);
    child<QComboBox>(dialog, "cropImg")->setCurrentIndex(2);
    child<QCheckBox>(dialog, "reversed")->setChecked(true);
    child<QSpinBox>(dialog, "Grp")->setValue(9);
    info = dialog.getInfo();
    EXPECT_EQ(info.paletteMode, 3);
    EXPECT_FALSE(info.oneInc);
    EXPECT_EQ(info.crop, 2);
    EXPECT_TRUE(info.reversed);
    EXPECT_EQ(info.group, 9);
    child<QCheckBox>(dialog, "detect")->setChecked(true);
    info = dialog.getInfo();
    // Detection overrides the spin box: it still holds the 9 set above, but the record gets group
    // -1 and index 0.
    EXPECT_EQ(info.group, -1);
    EXPECT_EQ(info.index, 0);
    EXPECT_FALSE(child<QSpinBox>(dialog, "Grp")->isEnabled());
    EXPECT_EQ(child<QSpinBox>(dialog, "AxisX")->minimum(), -32767);
}

TEST(AddSpr, OneAnchorAtATime)
{
    AddSpr dialog(nullptr, {1, 1}, {65535, 7});
    // An x of 65535 is not taken as a coordinate. The dialog opens with an anchor set, reports the
    // axis as (0, 0) and locks the axis field.
    EXPECT_EQ(dialog.getInfo().anchor, 8);
    EXPECT_EQ(dialog.getInfo().axis, QPoint(0, 0));
    auto* x = child<QSpinBox>(dialog, "AxisX");
    EXPECT_FALSE(x->isEnabled());
    child<QToolButton>(dialog, "AxisNO")->setChecked(true);
    EXPECT_EQ(dialog.getInfo().anchor, 1);
    EXPECT_FALSE(child<QToolButton>(dialog, "AxisS")->isChecked());
    EXPECT_FALSE(x->isEnabled());
    // Unlike in an exclusive button group, the checked button can be released. With no anchor
    // left, the axis field can be edited again.
    child<QToolButton>(dialog, "AxisNO")->setChecked(false);
    EXPECT_EQ(dialog.getInfo().anchor, 0);
    EXPECT_TRUE(x->isEnabled());
}

TEST(AddSpr, CancelRejectsOthersAccept)
{
    AddSpr dialog(nullptr, {}, {});
    auto* box = child<QDialogButtonBox>(dialog, "buttonBox");
    // The slot is called directly with the box's own buttons, so no modal loop has to run.
    dialog.on_buttonBox_clicked(box->button(QDialogButtonBox::Cancel));
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    dialog.on_buttonBox_clicked(box->button(QDialogButtonBox::Ok));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST(AddPal, FieldsGiveTheRecord)
{
    AddPal dialog(nullptr, false, true, false);
    EXPECT_FALSE(child<QRadioButton>(dialog, "OneInc")->isEnabled());
    // isHidden() is true only for a widget hidden explicitly. isVisible() would be false for every
    // child here, because the dialog itself is never shown.
    EXPECT_TRUE(child<QCheckBox>(dialog, "detect")->isHidden());
    child<QSpinBox>(dialog, "Grp")->setValue(2);
    child<QSpinBox>(dialog, "Num")->setValue(9);
    child<QCheckBox>(dialog, "rev")->setChecked(true);
    const AddPalInfo info = dialog.getInfo();
    EXPECT_EQ(info.group, 2);
    EXPECT_EQ(info.index, 9);
    // The disabled increment button still counts as checked in the record.
    EXPECT_TRUE(info.oneInc);
    EXPECT_TRUE(info.reversed);
}

TEST(SaveSpr, PresetsAndVersions)
{
    // Each pair is the version passed in and the one read back. The three presets come back
    // unchanged, and an unknown value such as 7 falls back to 0x02000100.
    const int cases[][2] = {{0x01000100, 0x01000100}, {0x02000000, 0x02000000}, {0x02000100, 0x02000100}, {7, 0x02000100}};
    for (const auto& c : cases)
        EXPECT_EQ(SaveSpr(nullptr, c[0]).getVersion(), c[1]) << c[0];
    SaveSpr dialog(nullptr, 0x02000100);
    child<QRadioButton>(dialog, "mugenBT")->setChecked(true);
    EXPECT_EQ(dialog.getVersion(), 0x01000100);
}

TEST(ResizeSpr, FieldsGiveTheRecord)
{
    ResizeSpr dialog(nullptr, 12);
    ResizeSprInfo info = dialog.getInfo();
    EXPECT_EQ(info.range, 0);
    EXPECT_EQ(info.group, 12);
    EXPECT_DOUBLE_EQ(info.xScale, 1.0);
    auto* x = child<QDoubleSpinBox>(dialog, "xscale");
    // The spin box clamps to the range 0.25 to 4, so no scale outside it can reach the record; the
    // 4.0 left by the second attempt is the xScale read at the end.
    x->setValue(0.1);
    EXPECT_DOUBLE_EQ(x->value(), 0.25);
    x->setValue(9);
    EXPECT_DOUBLE_EQ(x->value(), 4.0);
    child<QRadioButton>(dialog, "grp")->setChecked(true);
    child<QCheckBox>(dialog, "interval")->setChecked(true);
    child<QSpinBox>(dialog, "start")->setValue(5);
    child<QSpinBox>(dialog, "end")->setValue(9);
    child<QDoubleSpinBox>(dialog, "yscale")->setValue(0.5);
    child<QComboBox>(dialog, "filter")->setCurrentIndex(5);
    info = dialog.getInfo();
    EXPECT_EQ(info.range, 2);
    EXPECT_TRUE(info.interval);
    EXPECT_EQ(info.start, 5);
    EXPECT_EQ(info.end, 9);
    EXPECT_DOUBLE_EQ(info.xScale, 4.0);
    EXPECT_DOUBLE_EQ(info.yScale, 0.5);
    EXPECT_EQ(info.filter, KV::ResizeHQBilinear);
}

TEST(SprAlign, ApplyMovesTheSelectedAxesAsOneStep)
{
    MSprites sprites(10);
    addPalette(sprites);
    // Every sprite gets a different axis, (i, 2i), so a move applied to the wrong row shows up.
    for (int i = 0; i < 4; ++i)
        addSprite(sprites, 0, i, {i, 2 * i}, indexedImage({4, 4}, QRect(0, 0, 4, 4)));
    SprAlign dialog(nullptr, &sprites, 1);
    QSignalSpy updates(&dialog, &SprAlign::update);
    auto* apply = child<QPushButton>(dialog, "pushButton");
    // The values are added to the axis and do not replace it: (1, 2) + (3, -1) = (4, 1). They stay
    // in the fields for the second apply.
    child<QSpinBox>(dialog, "xVal")->setValue(3);
    child<QSpinBox>(dialog, "yVal")->setValue(-1);
    apply->click();
    EXPECT_EQ(sprites.sprite(1)->offset(), QPoint(4, 1));
    EXPECT_EQ(updates.count(), 1);
    child<QPushButton>(dialog, "pushButton_3")->click(); // invert: rows 0, 2, 3
    apply->click();
    EXPECT_EQ(sprites.sprite(0)->offset(), QPoint(3, -1));
    EXPECT_EQ(sprites.sprite(1)->offset(), QPoint(4, 1));
    EXPECT_EQ(sprites.sprite(3)->offset(), QPoint(6, 5));
    // Undo takes back the second apply for rows 0, 2 and 3 together, and leaves row 1 where the
    // first one put it.
    sprites.undo();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(sprites.sprite(unsigned(i))->offset(), i == 1 ? QPoint(4, 1) : QPoint(i, 2 * i)) << i;
    child<QPushButton>(dialog, "pushButton_4")->click();
    apply->click();
    // The count is still 2 from the first two applies, so the apply after pushButton_4 emitted no
    // update.
    EXPECT_EQ(updates.count(), 2);
}

TEST(SprAlign, NegativeCurrentAndEmptyArchiveSelectNothing)
{
    MSprites sprites(10);
    SprAlign dialog(nullptr, &sprites, -1);
    child<QPushButton>(dialog, "pushButton_5")->click();
    EXPECT_TRUE(child<QListView>(dialog, "list")->selectionModel()->selectedIndexes().isEmpty());
}

TEST(SprImport, PaletteChoiceAndSpriteIdentifiers)
{
    AnimEditorTest::EditorInterface ui;
    MSprites sprites(10);
    MPalette* palette = addPalette(sprites);
    addSprite(sprites, 7, 3, {}, QImage());
    SprImport dialog(&ui, sprites.paletteList());
    SprImportInfo info = dialog.getInfo();
    EXPECT_EQ(info.paletteMode, 1);
    EXPECT_EQ(info.palette, palette);
    EXPECT_EQ(info.conflict, ImportInfo::Ask);
    const QList<QComboBox*> combos = dialog.findChildren<QComboBox*>();
    // The palette mode box is found by its three entries, not by an object name, so changing the
    // number of choices breaks this lookup.
    const auto mode = std::find_if(combos.begin(), combos.end(), [](QComboBox* c) { return c->count() == 3; });
    ASSERT_NE(mode, combos.end());
    (*mode)->setCurrentIndex(1);
    EXPECT_EQ(dialog.getInfo().paletteMode, 2);
    EXPECT_EQ(dialog.itemIdentifier(sprites, 0), QStringLiteral("7,3"));
    // A position past the end gives a null string and no failure.
    EXPECT_EQ(dialog.itemIdentifier(sprites, 5), QString());
    EXPECT_EQ(dialog.objectFromProject(nullptr), nullptr);
    SprImport without(&ui, nullptr);
    EXPECT_EQ(without.getInfo().palette, nullptr);
}
