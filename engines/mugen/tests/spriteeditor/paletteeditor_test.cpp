/*
 * Drives the palette editor through its named fields and actions. One test follows the current
 * palette through the group and number fields, the colour count switch and the step to the next
 * group. The other answers the identifier dialog by script and checks the numbers given to a list
 * of palette files and to a single palette.
 */
#include "spriteeditor/mpaletteeditor.h"
#include "spriteeditor/spritesfixture.h"
#include "support/editorinterface.h"
#include "support/modalscript.h"

#include "kv/paletteeditor/palettewidget.h"

#include <QCheckBox>
#include <QDialog>
#include <QRadioButton>
#include <QSpinBox>

#include <gtest/gtest.h>

using namespace SpriteEditorTest;

TEST(MPaletteEditor, FieldsColourCountAndGroups)
{
    MSprites sprites(10);
    MPalette* first = addPalette(sprites);
    KV::RGBA colours[256] = {};
    MPalette* second = sprites.paletteList()->insertAt(1, colours, KV::NoShare, 2, 9);
    ASSERT_TRUE(first && second);
    // Declared before the editor and so destroyed after it; the lookups by name below go through
    // this object.
    AnimEditorTest::EditorInterface ui;
    MPaletteEditor editor;
    // Its fields are made when it is first shown.
    editor.activate();
    editor.setPalettes(sprites.paletteList());
    editor.setCurrentPalette(second);
    EXPECT_EQ(ui.widget<QSpinBox>("pal_grp")->value(), 2);
    EXPECT_EQ(ui.widget<QSpinBox>("pal_num")->value(), 9);
    const quint16 count = second->colorCount();
    ui.action("pal_switch_count")->trigger();
    // The switch goes to 32 from any other count and from 32 to 256, so the test does not depend
    // on the count the palette starts with.
    EXPECT_EQ(second->colorCount(), count == 32 ? 256 : 32);
    ui.action("pal_switch_count")->trigger();
    EXPECT_EQ(second->colorCount(), count);
    // The last group's next group is the list's first palette.
    ui.action("pal_next_grp")->trigger();
    EXPECT_EQ(editor.currentPalette(), first);
    // No palette: zero fields and 256 cells.
    editor.widget()->setColorCount(32);
    editor.paletteChanged(nullptr);
    EXPECT_EQ(ui.widget<QSpinBox>("pal_grp")->value(), 0);
    EXPECT_EQ(ui.widget<QSpinBox>("pal_num")->value(), 0);
    editor.setPalettes(nullptr);
}

TEST(MPaletteEditor, IdentifiersOfPaletteFiles)
{
    AnimEditorTest::EditorInterface ui;
    MPaletteEditor editor;
    // Builds the step that fills in the dialog. The inner lambda copies its values, because it
    // runs when the dialog opens, long after `answer` has returned.
    const auto answer = [](bool detect, int group, int number, bool tens, bool reversed) {
        return [=](QWidget* window) {
            window->findChild<QCheckBox*>(QStringLiteral("detect"))->setChecked(detect);
            window->findChild<QSpinBox*>(QStringLiteral("Grp"))->setValue(group);
            window->findChild<QSpinBox*>(QStringLiteral("Num"))->setValue(number);
            if (tens)
                window->findChild<QRadioButton*>(QStringLiteral("TenInc"))->setChecked(true);
            window->findChild<QCheckBox*>(QStringLiteral("rev"))->setChecked(reversed);
            qobject_cast<QDialog*>(window)->accept();
        };
    };
    QList<QVariant> ids;
    bool reversed = false;
    {
        // Each script has its own block, so the first is gone before the next one starts answering
        // dialogs.
        MugenTest::ModalScript script;
        script.then(answer(false, 1, 0, false, true));
        editor.paletteIdentifiers({"a.act", "b.act", "c.act"}, ids, reversed);
        EXPECT_TRUE(script.done());
    }
    ASSERT_EQ(ids.size(), 3);
    // Starting at 0 with step 1, the third file gets number 2; all three share group 1.
    EXPECT_EQ(ids.at(2).value<KV::SubItem>(), (KV::SubItem{1, 2}));
    EXPECT_TRUE(reversed);
    ids.clear();
    {
        MugenTest::ModalScript script;
        // Only two of the three names lack a pair, so two group questions follow the dialog: 8 for
        // "red.act" and a cancel for "blue.act".
        script.then(answer(true, 0, 0, true, false)).enter(8).cancel();
        editor.paletteIdentifiers({"pal_3_4.act", "red.act", "blue.act"}, ids, reversed);
        EXPECT_TRUE(script.done());
    }
    ASSERT_EQ(ids.size(), 3);
    EXPECT_EQ(ids.at(0).value<KV::SubItem>(), (KV::SubItem{3, 4}));
    // The number continues from the detected 4 in steps of ten: 14 here and 24 for the next file.
    EXPECT_EQ(ids.at(1).value<KV::SubItem>(), (KV::SubItem{8, 14}));
    // A cancelled group question gives the question's initial group; the number runs on.
    ASSERT_TRUE(ids.at(2).isValid());
    // Unlike a sprite file, a palette file is not dropped when its group question is cancelled.
    EXPECT_EQ(ids.at(2).value<KV::SubItem>(), (KV::SubItem{7777, 24}));
    QVariant one;
    MugenTest::ModalScript single;
    single.then(answer(false, 2, 9, true, true));
    ASSERT_TRUE(editor.paletteIdentifier(one));
    // A single palette takes the number as entered: the step of ten adds nothing to 9.
    EXPECT_EQ(one.value<KV::SubItem>(), (KV::SubItem{2, 9}));
}
