// The element fields: every field writes one line as one undo step, the text reads back
// as the same fields, and the fields with more to do (type, transparency, window).
#include "bgeditor/editorrig.h"

#include "background/mbackground.h"
#include "background/mbackgrounddef.h"
#include "stage/mbackgroundeditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <functional>

namespace {

using BgEditorTest::EditorRig;

// The three elements give the edits different starting points. Element a (index 0) has no optional
// lines, so an edit there has to insert one and fill the untouched half with a default. Element b
// (index 1) is parallax and has a width pair to change. Element c (index 2) already has trans and
// window lines, which the removing edits need.
const QString s_stage = QStringLiteral("[BGDef]\nspr = x.sff\n\n"
                                       "[BG a]\ntype = normal\nspriteno = 0, 0\nstart = 0, 0\n\n"
                                       "[BG b]\ntype = parallax\nspriteno = 1, 0\nwidth = 100, 200\n\n"
                                       "[BG c]\ntype = normal\nspriteno = 2, 0\ntrans = add\n"
                                       "window = 10, 20, 100, 200\n");

struct Edit
{
    // Key of the widget in the interface's control map, and the trace label that tells which row
    // failed.
    const char* control;
    // The element edited, by index.
    int element;
    // Receives the plain QWidget from the control map and casts it down without a check, so a row
    // must pair its control with the helper for that widget class.
    std::function<void(QWidget*)> apply;
    // A line the edit leaves in the text.
    const char* line;
    // A line the edit takes out of the text.
    const char* gone = nullptr;
};

// QSpinBox signals a change only when the value differs from the one shown and clamps it to the
// control's range. A row therefore has to use a value that is in range and not already displayed.
std::function<void(QWidget*)> spin(int value)
{
    return [value](QWidget* widget) { qobject_cast<QSpinBox*>(widget)->setValue(value); };
}

// QDoubleSpinBox rounds to its number of decimals, so a value such as 0.25 reaches the text intact
// only if the control keeps at least two.
std::function<void(QWidget*)> real(double value)
{
    return [value](QWidget* widget) { qobject_cast<QDoubleSpinBox*>(widget)->setValue(value); };
}

// The index is the entry's position in the combo box. Choosing the current entry emits no signal,
// so a row must pick another one.
std::function<void(QWidget*)> choose(int index)
{
    return [index](QWidget* widget) { qobject_cast<QComboBox*>(widget)->setCurrentIndex(index); };
}

std::function<void(QWidget*)> tick(bool on)
{
    return [on](QWidget* widget) { qobject_cast<QCheckBox*>(widget)->setChecked(on); };
}

// Drives each field through its real widget, then checks four things: the text changed, the
// element's section holds the expected line, the kept lists equal freshly read ones, and one undo
// brings the old text back.
TEST(ElementFields, EachEditIsOneUndoStepThatReadsBackAsTheSameFields)
{
    // Where a line holds several values, the row sets one and the expected line shows what the
    // others become. The rest of a pair comes from the text if it is there, as when 120 turns
    // "width = 100, 200" into "width = 120, 200", or else from a default, as in "scalestart = 2,
    // 1". Sine lines stop at the edited value: the period alone gives "sin.x = 0, 60". Rows that
    // remove a line name an untouched one, "type = normal", as their expected line, and the real
    // check is the gone text.
    const Edit edits[] = {
        {"bgs_name", 0, [](QWidget* w) { qobject_cast<QLineEdit*>(w)->setText(QStringLiteral("renamed")); },
         "[BG renamed]"},
        {"bgs_type", 0, choose(2), "type = anim"},
        {"bgs_spr_grp", 0, spin(7), "spriteno = 7, 0"},
        {"bgs_spr_num", 0, spin(3), "spriteno = 0, 3"},
        {"bgs_id", 0, spin(5), "id = 5"},
        {"bgs_layer", 0, spin(1), "layerno = 1"},
        {"bgs_pos_link", 0, tick(true), "positionlink = 1"},
        {"bgs_mask", 0, tick(true), "mask = 1"},
        {"bgs_start_x", 0, real(12.5), "start = 12.5, 0"},
        {"bgs_start_y", 0, real(-3), "start = 0, -3"},
        {"bgs_delta_x", 0, real(0.5), "delta = 0.5, 1"},
        {"bgs_delta_y", 0, real(0.25), "delta = 1, 0.25"},
        {"bgs_velocity_x", 0, real(2), "velocity = 2, 0"},
        {"bgs_velocity_y", 0, real(-1), "velocity = 0, -1"},
        {"bgs_tile_x", 0, spin(1), "tile = 1, 0"},
        {"bgs_tile_y", 0, spin(2), "tile = 0, 2"},
        {"bgs_tile_spacing_x", 0, spin(4), "tilespacing = 4, 0"},
        {"bgs_tile_spacing_y", 0, spin(6), "tilespacing = 0, 6"},
        {"bgs_trans", 0, choose(2), "trans = add"},
        {"bgs_trans", 0, choose(4), "trans = sub"},
        {"bgs_trans", 2, choose(0), "trans = none"},
        {"bgs_trans", 2, choose(1), "type = normal", "trans"},
        {"bgs_trans", 2, choose(3), "trans = add1"},
        {"bgs_transsrc", 0, spin(128), "alpha = 128, 256"},
        {"bgs_transdst", 0, spin(64), "alpha = 256, 64"},
        {"bgs_sin_x_ampl", 0, real(10), "sin.x = 10"},
        {"bgs_sin_x_period", 0, real(60), "sin.x = 0, 60"},
        {"bgs_sin_x_offset", 0, real(0.5), "sin.x = 0, 0, 0.5"},
        {"bgs_sin_y_ampl", 0, real(4), "sin.y = 4"},
        {"bgs_sin_y_period", 0, real(30), "sin.y = 0, 30"},
        {"bgs_sin_y_offset", 0, real(0.25), "sin.y = 0, 0, 0.25"},
        {"bgs_scale_start_x", 0, real(2), "scalestart = 2, 1"},
        {"bgs_scale_start_y", 0, real(3), "scalestart = 1, 3"},
        {"bgs_scale_delta_x", 0, real(0.5), "scaledelta = 0.5, 0"},
        {"bgs_scale_delta_y", 0, real(0.25), "scaledelta = 0, 0.25"},
        {"bgs_window_mode", 0, choose(1), "window = "},
        {"bgs_window_mode", 0, choose(2), "maskwindow = "},
        {"bgs_window_mode", 2, choose(0), "type = normal", "window"},
        {"bgs_window_left", 2, spin(5), "window = 5, 20, 100, 200"},
        {"bgs_window_top", 2, spin(6), "window = 10, 6, 100, 200"},
        {"bgs_window_right", 2, spin(7), "window = 10, 20, 7, 200"},
        {"bgs_window_bottom", 2, spin(8), "window = 10, 20, 100, 8"},
        {"bgs_window_delta_x", 0, real(1), "windowdelta = 1, 0"},
        {"bgs_window_delta_y", 0, real(2), "windowdelta = 0, 2"},
        {"bgs_anim_no", 1, spin(4), "actionno = 4"},
        {"bgs_parallax_mode", 1, choose(1), "paralwidth = "},
        {"bgs_parallax_mode", 1, choose(2), "xscale = "},
        {"bgs_parallax_top", 1, real(120), "width = 120, 200"},
        {"bgs_parallax_bottom", 1, real(240), "width = 100, 240"},
        {"bgs_y_scale_start", 1, real(90), "yscalestart = 90"},
        {"bgs_y_scale_delta", 1, real(1.5), "yscaledelta = 1.5"},
    };
    EditorRig rig;
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.control);
        // Loading the stage anew keeps one row's edit out of the next. The version is 1.1 because
        // the window mode list has a third entry there, which the maskwindow row picks, and
        // because 1.0 disables some of the fields.
        rig.show(s_stage, 0x03000000);
        // The fields act on the selected element, so the selection has to come before the widget
        // is used and before the text is remembered.
        rig.select(edit.element);
        ASSERT_TRUE(rig.element());
        QWidget* widget = rig.ui.controls.value(QLatin1String(edit.control));
        ASSERT_TRUE(widget);
        const QString before = rig.text();
        edit.apply(widget);
        const QString after = rig.text();
        // Without this a control that is not connected could pass: "type = normal" is in the
        // section before the edit as well.
        EXPECT_NE(after, before);
        // The edited element's own section holds the line.
        const QString section = rig.definition()->elements().at(edit.element)->code();
        // Searches the element's own section because the whole text could match elsewhere: "type =
        // normal" stands in both a and c.
        EXPECT_TRUE(section.contains(QLatin1String(edit.line), Qt::CaseInsensitive)) << after.toStdString();
        if (edit.gone)
            EXPECT_FALSE(section.contains(QLatin1String(edit.gone), Qt::CaseInsensitive)) << after.toStdString();
        // Catches an edit that leaves the stage's kept lists out of step with what its text says
        // when read from scratch.
        EXPECT_EQ(StageTest::joined(rig.stage->lists()), StageTest::joined(rig.stage->freshLists()));
        // A single undo has to be enough. A field that wrote its change as two steps would leave
        // half of it in the text here.
        rig.stage->document().undo();
        EXPECT_EQ(rig.text(), before);
    }
}

// With no widget to drive, the test calls the editor's slot itself, and it holds the slot to the
// same text, list and undo rules as the other fields.
TEST(ElementFields, TheZoomDeltaHasASlotButNoControl)
{
    EditorRig rig;
    rig.show(s_stage, 0x03000000);
    rig.select(0);
    EXPECT_FALSE(rig.ui.controls.contains(QStringLiteral("bgs_zoom_delta")));
    const QString before = rig.text();
    rig.editor->zoomDeltaChanged(0.5);
    EXPECT_TRUE(rig.text().contains(QLatin1String("zoomdelta = 0.5")));
    EXPECT_EQ(StageTest::joined(rig.stage->lists()), StageTest::joined(rig.stage->freshLists()));
    rig.stage->document().undo();
    EXPECT_EQ(rig.text(), before);
}

TEST(ElementFields, AdditionHalfWritesAdd1AndShowsItsAlphaPair)
{
    EditorRig rig;
    rig.show(QStringLiteral("[BGDef]\n[BG a]\ntype = normal\ntrans = addalpha\nalpha = 10, 20\n"));
    rig.select(0);
    auto* trans = rig.widget<QComboBox>("bgs_trans");
    // Both add and addalpha are shown as entry 2, so the combo box alone cannot tell which of them
    // the text holds.
    EXPECT_EQ(trans->currentIndex(), 2);
    const QString before = rig.text();
    // An addalpha element already shows "Addition": choosing it writes nothing.
    rig.editor->transChanged(2);
    EXPECT_EQ(rig.text(), before);
    // Moving from entry 2 to 3 is a real change, so the combo box signals it. Setting entry 2
    // again would have emitted nothing, which is why the check above calls the slot directly.
    trans->setCurrentIndex(3);
    EXPECT_TRUE(rig.text().contains(QLatin1String("trans = add1"), Qt::CaseInsensitive)) << rig.text().toStdString();
    // The pair 10, 20 from the text gives way to 256, 128 once the mode is add1.
    EXPECT_EQ(rig.widget<QSpinBox>("bgs_transsrc")->value(), 256);
    EXPECT_EQ(rig.widget<QSpinBox>("bgs_transdst")->value(), 128);
    EXPECT_EQ(StageTest::joined(rig.stage->lists()), StageTest::joined(rig.stage->freshLists()));
    rig.stage->document().undo();
    EXPECT_EQ(rig.text(), before);
    // The undo has to refresh the controls too, not just the text.
    EXPECT_EQ(trans->currentIndex(), 2);
}

// Raising the source from 100 to 256 makes the pair 256, 256, and the element's blend type then
// becomes plain Add without the mode list being touched.
TEST(ElementFields, AlphaFieldsChooseTheBlendMode)
{
    EditorRig rig;
    rig.show(QStringLiteral("[BGDef]\n[BG a]\ntype = normal\ntrans = addalpha\nalpha = 100, 256\n"));
    rig.select(0);
    rig.widget<QSpinBox>("bgs_transsrc")->setValue(256);
    EXPECT_EQ(rig.element()->settings().blendType, unsigned(MDescriptorIds::Word::Add));
}

// A name is written between the brackets of "[BG name]", so a "]" inside it would end the header
// early. The editor refuses such names in two places, the slot and the line edit's validator, and
// the test covers both.
TEST(ElementFields, NamesCannotBreakTheHeader)
{
    EditorRig rig;
    rig.show(s_stage);
    rig.select(0);
    const QString before = rig.text();
    // Calling the slot directly goes round the validator, so the unchanged text shows that the
    // slot itself refuses both names.
    rig.editor->nameChanged(QStringLiteral("a]b"));
    rig.editor->nameChanged(QStringLiteral("a,b"));
    EXPECT_EQ(rig.text(), before);
    auto* name = rig.widget<QLineEdit>("bgs_name");
    ASSERT_TRUE(name->validator());
    // The validator takes its text and cursor position by non-const reference, so both need
    // variables.
    QString typed = QStringLiteral("x[");
    int position = 0;
    // Invalid makes the line edit reject the keystroke, whereas Intermediate would still let the
    // bracket in.
    EXPECT_EQ(name->validator()->validate(typed, position), QValidator::Invalid);
}

// Uses the parallax element b under both versions, so a difference between the two halves comes
// from the version alone. The last steps compare a playing preview with a stopped one.
TEST(ElementFields, EnablingFollowsTypeVersionAndPlayback)
{
    EditorRig rig;
    rig.show(s_stage, 0x02000000);
    rig.select(1);
    EXPECT_TRUE(rig.widget<QSpinBox>("bgs_spr_grp")->isEnabled());
    EXPECT_TRUE(rig.widget<QComboBox>("bgs_parallax_mode")->isEnabled());
    EXPECT_FALSE(rig.widget<QSpinBox>("bgs_anim_no")->isEnabled());
    EXPECT_FALSE(rig.widget<QDoubleSpinBox>("bgs_scale_start_x")->isEnabled());
    // Under 1.0 the list lacks the third entry, the one that writes maskwindow in the edit table
    // above.
    EXPECT_EQ(rig.widget<QComboBox>("bgs_window_mode")->count(), 2);
    rig.show(s_stage, 0x03000000);
    rig.select(1);
    EXPECT_TRUE(rig.widget<QSpinBox>("bgs_anim_no")->isEnabled());
    EXPECT_TRUE(rig.widget<QDoubleSpinBox>("bgs_scale_start_x")->isEnabled());
    EXPECT_EQ(rig.widget<QComboBox>("bgs_window_mode")->count(), 3);
    // Toggling flips the checked state, so this starts playback only because the play action is
    // unchecked at this point.
    rig.action("bgs_play")->toggle();
    EXPECT_FALSE(rig.widget<QSpinBox>("bgs_id")->isEnabled());
    rig.action("bgs_stop")->toggle();
    EXPECT_TRUE(rig.widget<QSpinBox>("bgs_id")->isEnabled());
}

} // namespace
