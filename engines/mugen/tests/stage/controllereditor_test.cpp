// The background-controller side editor over real widgets: its type list, the edits its
// controls write (each one undo step that a fresh read agrees with), the selection and
// enabling rules, deleting with and without confirmation, bad input, and playback of the
// edited controllers.
#include "background/mbackground.h"
#include "background/mbackgroundcontroller.h"
#include "background/mbackgroundcontrollerdef.h"
#include "background/mbackgroundcontrollers.h"
#include "background/mbackgrounddef.h"
#include "background/mbackgrounds.h"
#include "stage/mcontrollereditor.h"
#include "support/editorinterface.h"
#include "support/stagedocument.h"

#include "support/messageboxcloser.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <memory>

namespace {

using AnimEditorTest::EditorInterface;
using StageTest::joined;
using StageTest::StageDocument;

// One stage text bound to an active controller editor showing the group "BG".
class Rig
{
public:
    explicit Rig(const QString& text, const QString& word = QStringLiteral("BG")) : stage(text)
    {
        bind(word);
    }
    Rig() = default;

    // Called by the constructor that takes a text, or by a test after it has loaded a stage into a
    // default rig. The editor is activated before it gets the controllers, because adding and
    // removing do nothing until the first activation.
    void bind(const QString& word = QStringLiteral("BG"))
    {
        file.reset(MBackgrounds::create(&stage.document()));
        editor = std::make_unique<MControllerEditor>();
        editor->activate();
        editor->setControllerType(word);
        editor->setControllers(static_cast<MBackgrounds*>(file.get())->controllers());
    }

    ~Rig()
    {
        // The editor holds the controllers of `file`, so it has to go before the file is released.
        editor.reset();
        file.reset();
    }

    template <typename T>
    T* widget(const char* name) const
    {
        // EXPECT and not ASSERT, since a function that returns a value cannot use ASSERT. A
        // missing control is reported by name and comes back as null.
        T* found = iface.widget<T>(name);
        EXPECT_TRUE(found) << name;
        return found;
    }
    QString label(const char* name) const { return widget<QLabel>(name)->text(); }

    // Declared first, so it is built before the editor and destroyed after the other members; the
    // tests look up the editor's controls and actions here.
    EditorInterface iface;
    StageDocument stage;
    struct Release
    {
        // Project files are given up through release(), not deleted, so the unique_ptr needs its
        // own deleter.
        void operator()(KV::ProjectFile* f) const { f->release(); }
    };
    std::unique_ptr<KV::ProjectFile, Release> file;
    std::unique_ptr<MControllerEditor> editor;
};

// One definition with three ids and a loop time. The second controller leaves out its end time,
// loop time and y, so that the tests can see how absent values are shown.
const QString twoControllers = QStringLiteral("[BGDef]\n[BG e]\nid = 4\n[BGCtrlDef d]\nctrlID = 4, 7, 9\nlooptime = 30\n"
                                              "[BGCtrl null]\ntype = Null\n[BGCtrl pos]\ntype = PosSet\ntime = 5\nx = 3\n");

TEST(ControllerEditor, TypeComboListsTheTypesInItsOwnOrder)
{
    Rig rig(twoControllers);
    auto* combo = rig.widget<QComboBox>("bgctrls_type");
    ASSERT_TRUE(combo);
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    EXPECT_EQ(items.join(QLatin1Char('|')), QStringLiteral("Null|Enable|Visible|Animation|Set position|Add position|"
                                                           "Set velocity|Add velocity|Sine (x-axis)|Sine (y-axis)"));
    // Entry i belongs to row i of the combo box. The loop checks both directions, so the two
    // functions are inverses over rows 0 to 9: row 1 gives 50, and 50 gives row 1 again.
    const unsigned types[] = {43, 50, 49, 44, 47, 48, 45, 46, 51, 52};
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(MControllerEditor::typeOfIndex(i), types[i]) << i;
        EXPECT_EQ(MControllerEditor::indexOfType(types[i]), i) << i;
    }
    // An unknown type falls back to row 0, and a row outside 0 to 9 falls back to 43, the type of
    // row 0.
    EXPECT_EQ(MControllerEditor::indexOfType(7), 0);
    EXPECT_EQ(MControllerEditor::indexOfType(53), 0);
    EXPECT_EQ(MControllerEditor::typeOfIndex(10), 43u);
    EXPECT_EQ(MControllerEditor::typeOfIndex(-1), 43u);
}

// One edit through one control. `before` and `after` leave out the common head, which withHead()
// puts in front of both.
struct EditCase
{
    // Also becomes the test's name, so labels must stay different once their spaces are replaced.
    const char* label;
    const char* before;
    // The controller shown first (index in the definition).
    int controller;
    // Takes the rig as an argument because the cases are built before any rig exists.
    std::function<void(Rig&)> edit;
    const char* after;
};

class ControllerEdit : public testing::TestWithParam<EditCase>
{
};

// Ends inside an open definition block. A text such as "ctrlID = 4, 7, 9" therefore belongs to
// that definition, and "[BGCtrl c]" starts its first controller.
const char* const head = "[BGDef]\n[BG e]\n[BGCtrlDef d]\n";

QString withHead(const char* rest)
{
    return QString::fromLatin1(head) + QString::fromLatin1(rest);
}

TEST_P(ControllerEdit, IsOneUndoStepAFreshReadAgreesWith)
{
    const EditCase& c = GetParam();
    const QString before = withHead(c.before);
    Rig rig(before);
    // For controller 0 the bar is normally there already, and Qt then sends no signal.
    rig.widget<QScrollBar>("bgctrls_sel")->setValue(c.controller);
    // value() gives null for an index outside the list, so the cases whose definition has no
    // controller expect a null current controller here.
    ASSERT_EQ(rig.editor->currentController(), rig.editor->currentDefinition()->controllers().value(c.controller));
    EXPECT_FALSE(rig.stage.document().isModified()) << "showing a selection writes nothing";
    c.edit(rig);
    EXPECT_EQ(rig.stage.text().toStdString(), withHead(c.after).toStdString()) << c.label;
    // Compares the objects the editor changed in memory with those parsed anew from the text. An
    // edit that reached only one of the two shows up here.
    EXPECT_EQ(joined(rig.stage.lists()), joined(rig.stage.freshLists())) << c.label;
    // Undone once only: an edit that writes two lines, such as a new type together with its value,
    // must still come back in a single step.
    rig.stage.document().undo();
    EXPECT_EQ(rig.stage.text().toStdString(), before.toStdString()) << c.label;
    EXPECT_EQ(joined(rig.stage.lists()), joined(rig.stage.freshLists())) << c.label;
}

// Makes an edit that sets one control of type T. Name and value are captured by copy because the
// function runs long after this call returns. Qt signals only real changes, so a case must use a
// value other than the one shown.
template <typename T, typename V>
std::function<void(Rig&)> set(const char* name, V value)
{
    return [name, value](Rig& rig) {
        if (T* w = rig.widget<T>(name)) {
            // The choice has to be made at compile time: the branches not taken would not compile,
            // as a QCheckBox has no setValue().
            if constexpr (std::is_same_v<T, QCheckBox>)
                w->setChecked(value);
            else if constexpr (std::is_same_v<T, QLineEdit>)
                w->setText(QString::fromLatin1(value));
            else if constexpr (std::is_same_v<T, QComboBox>)
                w->setCurrentIndex(value);
            else
                w->setValue(value);
        }
    };
}

// The cases fix what is written as well as where. A new type brings a starting value: Anim gets
// -1, Enable and Visible get 1. Clearing the third of the ids 4, 7, 9 leaves "4, 7", while
// clearing the first removes the whole line. Unchecking the box of an Enable controller removes
// its value line instead of writing 0. A new amplitude replaces just the first of three numbers,
// so "4, 60, 0" becomes "8.5, 60, 0".
INSTANTIATE_TEST_SUITE_P(
    Controls, ControllerEdit,
    testing::Values(
        EditCase{"anim", "[BGCtrl c]\ntype = Null\n", 0, set<QComboBox>("bgctrls_type", 3),
                 "[BGCtrl c]\ntype = Anim\nvalue = -1\n"},
        EditCase{"enable", "[BGCtrl c]\ntype = Null\n", 0, set<QComboBox>("bgctrls_type", 1),
                 "[BGCtrl c]\ntype = Enable\nvalue = 1\n"},
        EditCase{"visible", "[BGCtrl c]\ntype = Null\n", 0, set<QComboBox>("bgctrls_type", 2),
                 "[BGCtrl c]\ntype = Visible\nvalue = 1\n"},
        EditCase{"third id unused", "ctrlID = 4, 7, 9\n", 0, set<QSpinBox>("bgctrls_def_id_3", -1),
                 "ctrlID = 4, 7\n"},
        EditCase{"first id unused", "ctrlID = 4, 7, 9\n", 0, set<QSpinBox>("bgctrls_def_id_1", -1), ""},
        EditCase{"second id", "ctrlID = 4, 7, 9\n", 0, set<QSpinBox>("bgctrls_def_id_2", 8), "ctrlID = 4, 8, 9\n"},
        EditCase{"fourth id", "ctrlID = 4, 7, 9\n", 0, set<QSpinBox>("bgctrls_def_id_4", 12),
                 "ctrlID = 4, 7, 9, 12\n"},
        EditCase{"definition loop", "", 0, set<QSpinBox>("bgctrls_def_loop", 60), "looptime = 60\n"},
        EditCase{"name", "[BGCtrl c]\ntype = Null\n", 0, set<QLineEdit>("bgctrls_name", "blink"),
                 "[BGCtrl blink]\ntype = Null\n"},
        EditCase{"start", "[BGCtrl c]\ntype = Null\n", 0, set<QSpinBox>("bgctrls_start_time", 5),
                 "[BGCtrl c]\ntype = Null\ntime = 5\n"},
        EditCase{"end", "[BGCtrl c]\ntype = Null\ntime = 5\n", 0, set<QSpinBox>("bgctrls_end_time", 10),
                 "[BGCtrl c]\ntype = Null\ntime = 5, 10\n"},
        EditCase{"loop", "[BGCtrl c]\ntype = Null\ntime = 5, 10\n", 0, set<QSpinBox>("bgctrls_loop_time", 60),
                 "[BGCtrl c]\ntype = Null\ntime = 5, 10, 60\n"},
        EditCase{"disable", "[BGCtrl c]\ntype = Enable\nvalue = 1\n", 0, set<QCheckBox>("bgctrls_bool", false),
                 "[BGCtrl c]\ntype = Enable\n"},
        EditCase{"animation number", "[BGCtrl c]\ntype = Anim\nvalue = -1\n", 0, set<QSpinBox>("bgctrls_anim_no", 7),
                 "[BGCtrl c]\ntype = Anim\nvalue = 7\n"},
        EditCase{"check y", "[BGCtrl a]\n[BGCtrl c]\ntype = PosSet\nx = 3\n", 1, set<QCheckBox>("bgctrls_y_lb", true),
                 "[BGCtrl a]\n[BGCtrl c]\ntype = PosSet\nx = 3\ny = 0\n"},
        EditCase{"uncheck x", "[BGCtrl c]\ntype = VelAdd\nx = 3\ny = 1\n", 0, set<QCheckBox>("bgctrls_x_lb", false),
                 "[BGCtrl c]\ntype = VelAdd\ny = 1\n"},
        EditCase{"x", "[BGCtrl c]\ntype = VelSet\nx = 3\n", 0, set<QDoubleSpinBox>("bgctrls_x", -1.25),
                 "[BGCtrl c]\ntype = VelSet\nx = -1.25\n"},
        EditCase{"amplitude", "[BGCtrl c]\ntype = SinY\nvalue = 4, 60, 0\n", 0,
                 set<QDoubleSpinBox>("bgctrls_ampl", 8.5), "[BGCtrl c]\ntype = SinY\nvalue = 8.5, 60, 0\n"}),
    [](const testing::TestParamInfo<EditCase>& info) {
        std::string name = info.param.label;
        // Test names may hold only letters, digits and underscores, so "third id unused" becomes
        // third_id_unused. The cast matters because isalnum() is undefined for a negative char.
        for (char& ch : name)
            ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return name;
    });

TEST(ControllerEditor, ShowsTheSelectionAndTheValueControlsOfItsType)
{
    Rig rig(twoControllers);
    // The labels count from 1, while the scroll bars and the model count from 0.
    EXPECT_EQ(rig.label("bgctrls_def_sel_lb"), QStringLiteral("1 / 1"));
    EXPECT_EQ(rig.label("bgctrls_sel_lb"), QStringLiteral("1 / 2"));
    EXPECT_EQ(rig.widget<QSpinBox>("bgctrls_def_loop")->value(), 30);
    // The ids 4, 7, 9 fill fields 1 to 3. Field 4 is open as the next free place, and field 5
    // stays closed until field 4 is used.
    EXPECT_EQ(rig.widget<QSpinBox>("bgctrls_def_id_3")->value(), 9);
    EXPECT_TRUE(rig.widget<QSpinBox>("bgctrls_def_id_4")->isEnabled()) << "the id before it is in use";
    EXPECT_FALSE(rig.widget<QSpinBox>("bgctrls_def_id_5")->isEnabled());
    // isHidden() tells whether the control itself was hidden. isVisible() would also be false for
    // a control whose window is not shown, as is the case here.
    for (const char* name : {"bgctrls_bool", "bgctrls_x", "bgctrls_ampl", "bgctrls_anim_no"})
        EXPECT_TRUE(rig.widget<QWidget>(name)->isHidden()) << "a Null controller shows no value: " << name;

    rig.widget<QScrollBar>("bgctrls_sel")->setValue(1);
    EXPECT_EQ(rig.label("bgctrls_sel_lb"), QStringLiteral("2 / 2"));
    // Row 4 is "Set position", the PosSet controller.
    EXPECT_EQ(rig.widget<QComboBox>("bgctrls_type")->currentIndex(), 4);
    EXPECT_EQ(rig.widget<QSpinBox>("bgctrls_start_time")->value(), 5);
    // "time = 5" gives the start alone: the end then shows the start, and the loop time shows -1.
    EXPECT_EQ(rig.widget<QSpinBox>("bgctrls_end_time")->value(), 5);
    EXPECT_EQ(rig.widget<QSpinBox>("bgctrls_loop_time")->value(), -1);
    EXPECT_TRUE(rig.widget<QCheckBox>("bgctrls_x_lb")->isChecked());
    EXPECT_EQ(rig.widget<QDoubleSpinBox>("bgctrls_x")->value(), 3.0);
    // The controller has no y line, which leaves the box unchecked and its number closed.
    EXPECT_FALSE(rig.widget<QCheckBox>("bgctrls_y_lb")->isChecked());
    EXPECT_FALSE(rig.widget<QDoubleSpinBox>("bgctrls_y")->isEnabled());
    EXPECT_FALSE(rig.widget<QWidget>("bgctrls_x")->isHidden());
    EXPECT_TRUE(rig.widget<QWidget>("bgctrls_ampl")->isHidden());

    // Switching the type re-shows exactly the new type's controls.
    rig.widget<QComboBox>("bgctrls_type")->setCurrentIndex(8);
    EXPECT_TRUE(rig.widget<QWidget>("bgctrls_x")->isHidden());
    EXPECT_FALSE(rig.widget<QWidget>("bgctrls_ampl")->isHidden());
    EXPECT_FALSE(rig.widget<QWidget>("bgctrls_offset_lb")->isHidden());
    // Row 8 is the sine along x. The type line is replaced and a value line comes with it.
    EXPECT_TRUE(rig.stage.text().contains(QStringLiteral("type = SinX\n")));
    EXPECT_TRUE(rig.stage.text().contains(QStringLiteral("value = ")));

    // Changes of 1e-12 or less are no changes; the selection stays in the model.
    rig.stage.document().undo();
    const QString text = rig.stage.text();
    // The slot is called directly, because a spin box would round 3.0 + 1e-13 to its own decimals
    // and never pass on so small a change.
    rig.editor->floatValue1Changed(3.0 + 1e-13);
    EXPECT_EQ(rig.stage.text(), text);
    // The definition keeps the index of its current controller. That is why the label reads "2 /
    // 2" again after the controllers have been taken away and given back below.
    EXPECT_EQ(rig.editor->currentDefinition()->currentIndex(), 1);
    rig.editor->setControllers(nullptr);
    // Without controllers the labels fall to zero and the type list goes back to its first row.
    EXPECT_EQ(rig.label("bgctrls_def_sel_lb"), QStringLiteral("0 / 0"));
    EXPECT_EQ(rig.widget<QComboBox>("bgctrls_type")->currentIndex(), 0);
    rig.editor->setControllers(static_cast<MBackgrounds*>(rig.file.get())->controllers());
    EXPECT_EQ(rig.label("bgctrls_sel_lb"), QStringLiteral("2 / 2"));
}

TEST(ControllerEditor, AddsAndRemovesDefinitionsAndControllersInPlace)
{
    // An element but no definition, so everything starts from the empty state.
    Rig rig(QStringLiteral("[BGDef]\n[BG e]\n"));
    QAction* addDef = rig.iface.actions.value(QStringLiteral("bgctrls_def_add"));
    QAction* delDef = rig.iface.actions.value(QStringLiteral("bgctrls_def_delete"));
    QAction* add = rig.iface.actions.value(QStringLiteral("bgctrls_add"));
    QAction* del = rig.iface.actions.value(QStringLiteral("bgctrls_delete"));
    ASSERT_TRUE(addDef && delDef && add && del);
    // Exactly these four actions, in this order.
    EXPECT_EQ(rig.iface.actionNames.join(QLatin1Char(' ')),
              QStringLiteral("bgctrls_def_add bgctrls_def_delete bgctrls_add bgctrls_delete"));
    EXPECT_EQ(rig.label("bgctrls_def_sel_lb"), QStringLiteral("0 / 0"));
    // With nothing to show, the loop time and the ids read -1, the value that also stands for an
    // unused id.
    EXPECT_EQ(rig.widget<QSpinBox>("bgctrls_def_loop")->value(), -1);
    EXPECT_EQ(rig.widget<QSpinBox>("bgctrls_def_id_1")->value(), -1);
    EXPECT_TRUE(addDef->isEnabled());
    EXPECT_FALSE(delDef->isEnabled());
    // A controller needs a definition to go into, so adding one is closed until the first
    // definition exists.
    EXPECT_FALSE(add->isEnabled());

    // Into an empty group at 0, then after the current one.
    addDef->trigger();
    EXPECT_EQ(rig.stage.controllerDefinitions().size(), 1);
    EXPECT_EQ(rig.label("bgctrls_def_sel_lb"), QStringLiteral("1 / 1"));
    // Each new definition is named through its control, so that the order can be read back later.
    rig.widget<QLineEdit>("bgctrls_def_name")->setText(QStringLiteral("a"));
    addDef->trigger();
    rig.widget<QLineEdit>("bgctrls_def_name")->setText(QStringLiteral("b"));
    // With "a" selected again, the third definition goes in right behind it, at index 1 of 3. This
    // gives "a c b" and the label "2 / 3".
    rig.widget<QScrollBar>("bgctrls_def_sel")->setValue(0);
    addDef->trigger();
    rig.widget<QLineEdit>("bgctrls_def_name")->setText(QStringLiteral("c"));
    QStringList names;
    for (MBackgroundControllerDef* d : rig.stage.controllerDefinitions())
        names << d->name();
    EXPECT_EQ(names.join(QLatin1Char(' ')), QStringLiteral("a c b"));
    EXPECT_EQ(rig.label("bgctrls_def_sel_lb"), QStringLiteral("2 / 3"));

    // Controllers go after the current one; a definition's controllers go with it.
    add->trigger();
    add->trigger();
    EXPECT_EQ(rig.editor->currentDefinition()->controllers().size(), 2);
    EXPECT_EQ(rig.label("bgctrls_sel_lb"), QStringLiteral("2 / 2"));
    del->trigger();
    // Deleting the last controller moves the selection back to the one before it.
    EXPECT_EQ(rig.label("bgctrls_sel_lb"), QStringLiteral("1 / 1"));
    // Back to two controllers, so that deleting the definition has more than one to take along.
    add->trigger();
    const QString withControllers = rig.stage.text();
    delDef->trigger();
    // The space after the word matters: without it the remaining "[BGCtrlDef" headers would be
    // counted too.
    EXPECT_EQ(rig.stage.text().count(QStringLiteral("[BGCtrl ")), 0) << rig.stage.text().toStdString();
    EXPECT_EQ(joined(rig.stage.lists()), joined(rig.stage.freshLists()));
    // One step brings back the definition together with both of its controllers.
    rig.stage.document().undo();
    EXPECT_EQ(rig.stage.text(), withControllers);

    // The last of three leaves the second shown; the first leaves index 0 on the next.
    rig.widget<QScrollBar>("bgctrls_def_sel")->setValue(2);
    delDef->trigger();
    // From "a c b" the last one, "b", goes, and index 2 no longer exists, so the selection steps
    // back to "c" at 1.
    EXPECT_EQ(rig.editor->currentDefinition()->name(), QStringLiteral("c"));
    rig.widget<QScrollBar>("bgctrls_def_sel")->setValue(0);
    delDef->trigger();
    // Deleting "a" at 0 moves "c" down to index 0, so the same definition is shown under another
    // index.
    EXPECT_EQ(rig.editor->currentDefinition()->name(), QStringLiteral("c"));
    EXPECT_EQ(rig.label("bgctrls_def_sel_lb"), QStringLiteral("1 / 1"));

    // A group whose last definition went takes a new one.
    delDef->trigger();
    EXPECT_EQ(rig.stage.controllerDefinitions().size(), 0);
    EXPECT_EQ(rig.label("bgctrls_def_sel_lb"), QStringLiteral("0 / 0"));
    addDef->trigger();
    EXPECT_EQ(rig.stage.controllerDefinitions().size(), 1);
    EXPECT_EQ(joined(rig.stage.lists()), joined(rig.stage.freshLists()));
}

TEST(ControllerEditor, DeletingAsksWhenConfirmationIsOn)
{
    Rig rig(twoControllers);
    // The other tests leave this option unset, and their deletions go through without a question.
    rig.iface.options.insert(QStringLiteral("confirm_delete"), true);
    QAction* del = rig.iface.actions.value(QStringLiteral("bgctrls_delete"));
    const QString text = rig.stage.text();
    {
        // Each closer lives in its own block, so that it answers only the box of its own deletion.
        MessageBoxCloser no(QMessageBox::No);
        del->trigger();
        EXPECT_EQ(no.texts, QStringList{QStringLiteral("Do you really want to delete the controller?")});
        EXPECT_EQ(no.titles, QStringList{QStringLiteral("Remove")});
    }
    // "No" must leave the text exactly as it was.
    EXPECT_EQ(rig.stage.text(), text);
    {
        MessageBoxCloser yes(QMessageBox::Yes);
        rig.iface.actions.value(QStringLiteral("bgctrls_def_delete"))->trigger();
        // A single question covers the definition and both of its controllers.
        EXPECT_EQ(yes.titles, QStringList{QStringLiteral("Remove definition")});
    }
    EXPECT_TRUE(rig.stage.controllerDefinitions().isEmpty());
}

TEST(ControllerEditor, EditsNeedAnActiveEditorAndObjects)
{
    Rig rig(twoControllers);
    // Enabling is separate from being active: the controls close and open again although the
    // editor stays deactivated.
    rig.editor->deactivate();
    rig.editor->setEnabled(false);
    EXPECT_FALSE(rig.widget<QScrollBar>("bgctrls_def_sel")->isEnabled());
    EXPECT_FALSE(rig.widget<QComboBox>("bgctrls_type")->isEnabled());
    rig.editor->setEnabled(true);
    EXPECT_TRUE(rig.widget<QComboBox>("bgctrls_type")->isEnabled());
    // Adding and removing wait for the editor's first activation.
    auto inactive = std::make_unique<MControllerEditor>();
    // Shares the rig's controllers, so anything this editor wrote would show in the text compared
    // below.
    inactive->setControllers(static_cast<MBackgrounds*>(rig.file.get())->controllers());
    const QString text = rig.stage.text();
    inactive->addDef();
    inactive->add();
    inactive->del();
    inactive->delDef();
    EXPECT_EQ(rig.stage.text(), text);
    inactive.reset();
    rig.editor->setControllers(nullptr);
    // The slots are called directly, so it is their own check for missing objects that is tested,
    // not the closed controls.
    for (const auto& slot : std::initializer_list<std::function<void()>>{
             [&] { rig.editor->addDef(); }, [&] { rig.editor->typeChanged(3); }, [&] { rig.editor->defID1Changed(3); },
             [&] { rig.editor->nameChanged(QStringLiteral("x")); }, [&] { rig.editor->floatValue1Changed(4); }})
        slot();
    EXPECT_EQ(rig.stage.text(), text);
}

TEST(ControllerEditor, BadInputNeverCrashes)
{
    const char* const texts[] = {
        // Ids naming no element, and more ids than a definition holds.
        "[BGDef]\n[BG e]\nid = 1\n[BGCtrlDef d]\nctrlID = 99, 98, 97, 96, 95, 94, 93, 92, 91, 90, 89\n"
        "[BGCtrl c]\ntype = VelAdd\nx = 1\n",
        // Empty definitions, a controller above every definition, a type out of range.
        "[BGCtrl orphan]\ntype = PosAdd\n[BGDef]\n[BGCtrlDef]\n[BGCtrlDef]\n[BGCtrl c]\ntype = wobble\nvalue = a, b\n",
        "",
        "[BGCtrlDef only]\n[BGCtrl c]\ntype = SinX\n",
    };
    // Each text is shown, edited at every definition, and then given a new definition that is
    // deleted again. Wrong input may be changed on the way, but the objects in memory and a fresh
    // read must agree at both checks.
    for (const char* text : texts) {
        Rig rig(QString::fromLatin1(text));
        auto* defs = rig.widget<QScrollBar>("bgctrls_def_sel");
        for (int d = 0; d <= defs->maximum(); ++d) {
            defs->setValue(d);
            // Row 9 is the sine along y, a type that uses the period set next.
            rig.widget<QComboBox>("bgctrls_type")->setCurrentIndex(9);
            rig.widget<QDoubleSpinBox>("bgctrls_period")->setValue(12);
            rig.widget<QSpinBox>("bgctrls_def_id_1")->setValue(-5);
            rig.iface.actions.value(QStringLiteral("bgctrls_add"))->trigger();
        }
        EXPECT_EQ(joined(rig.stage.lists()), joined(rig.stage.freshLists())) << text;
        // This also runs for the texts without any definition, where the new one is the first.
        rig.iface.actions.value(QStringLiteral("bgctrls_def_add"))->trigger();
        rig.iface.actions.value(QStringLiteral("bgctrls_def_delete"))->trigger();
        EXPECT_EQ(joined(rig.stage.lists()), joined(rig.stage.freshLists())) << text;
    }
}

TEST(ControllerEditor, PacmanControllersPlayAsEdited)
{
    // Starts without a text: the stage has to be loaded before the editor is bound to it.
    Rig rig;
    ASSERT_TRUE(rig.stage.load(QStringLiteral("stages/pacman.def")));
    rig.bind();
    EXPECT_EQ(rig.label("bgctrls_def_sel_lb"), QStringLiteral("1 / 3"));
    EXPECT_EQ(rig.label("bgctrls_sel_lb"), QStringLiteral("1 / 3"));
    EXPECT_EQ(rig.widget<QDoubleSpinBox>("bgctrls_x")->value(), -1.2);
    // Goes to the last definition and back, so that the edit below follows a real change of
    // selection and must reach the first controller of the first definition.
    rig.widget<QScrollBar>("bgctrls_def_sel")->setValue(2);
    EXPECT_EQ(rig.label("bgctrls_sel_lb"), QStringLiteral("1 / 2"));
    EXPECT_EQ(rig.widget<QSpinBox>("bgctrls_def_loop")->value(), 50);
    rig.widget<QScrollBar>("bgctrls_def_sel")->setValue(0);

    // The red ghost runs left at 2.4 a tick for 25 ticks, then back at 1.2.
    rig.widget<QDoubleSpinBox>("bgctrls_x")->setValue(-2.4);
    MBackgroundDef* def = rig.stage.definitions().first();
    // Taken once and used again after the undo, so undoing a changed value must keep these same
    // controller objects.
    const QList<MBackgroundControllerDef*> controllers = rig.stage.controllerDefinitions();
    def->resetPlayback();
    // Plays without records until the tick count reaches `tick`, then plays one more tick that
    // fills them. The loop ends only because each call moves the count on. A second playTo() goes
    // on from where the first stopped, while resetPlayback() starts over.
    const auto playTo = [&](unsigned tick) {
        while (def->tick() < tick)
            def->playOneTick(QPointF(1, 1), QPointF(), QPointF(), 1, 320, MBackgroundDef::AdvanceControllers,
                             controllers);
        def->playOneTick(QPointF(1, 1), QPointF(), QPointF(), 1, 320,
                         MBackgroundDef::AdvanceControllers | MBackgroundDef::FillRecords, controllers);
    };
    const MBackground* ghost = rig.stage.element(QStringLiteral("ghostred"));
    playTo(25);
    // 25 ticks of -2.4 make -60.
    EXPECT_NEAR(ghost->playback.record.position.x(), -60, 1e-3);
    playTo(35);
    // Ten more ticks of +1.2 bring it back from -60 to -48.
    EXPECT_NEAR(ghost->playback.record.position.x(), -48, 1e-3);
    rig.stage.document().undo();
    def->resetPlayback();
    playTo(25);
    // With the old speed of -1.2 the same 25 ticks make -30, so playback follows the undone value
    // too.
    EXPECT_NEAR(ghost->playback.record.position.x(), -30, 1e-3);
    // The only edit was undone, and playing writes nothing to the document.
    EXPECT_FALSE(rig.stage.document().isModified());
}

} // namespace

namespace {

// The controls in a panel as a preset would place them, drawn; saved as
// controllers.png under KV_SCREENSHOT_DIR when that is set.
TEST(ControllerEditor, DrawsItsPanel)
{
    Rig rig;
    ASSERT_TRUE(rig.stage.load(QStringLiteral("stages/pacman.def")));
    rig.bind();
    // The controls' parent serves as the panel.
    QWidget& panel = *rig.iface.mainWindow();
    // The layout gives the controls their places and makes the panel their parent where it is not
    // yet.
    auto* grid = new QGridLayout(&panel);
    const char* const rows[][2] = {
        {"bgctrls_def_sel_lb", "bgctrls_def_sel"}, {"bgctrls_def_name_lb", "bgctrls_def_name"},
        {"bgctrls_def_loop_lb", "bgctrls_def_loop"}, {"bgctrls_def_id_1", "bgctrls_def_id_2"},
        {"bgctrls_sel_lb", "bgctrls_sel"},         {"bgctrls_type_lb", "bgctrls_type"},
        {"bgctrls_name_lb", "bgctrls_name"},       {"bgctrls_start_time_lb", "bgctrls_start_time"},
        {"bgctrls_end_time_lb", "bgctrls_end_time"}, {"bgctrls_x_lb", "bgctrls_x"},
        {"bgctrls_y_lb", "bgctrls_y"},
    };
    // Row and column are the layout's own, so each pair stands side by side, mostly a label and
    // its control.
    for (int row = 0; row < int(std::size(rows)); ++row) {
        for (int column = 0; column < 2; ++column)
            grid->addWidget(rig.iface.controls.value(QLatin1String(rows[row][column])), row, column);
    }
    panel.resize(360, 420);
    panel.show();
    // grab() paints the panel into a pixmap, so nothing is read from the screen.
    const QImage image = panel.grab().toImage();
    EXPECT_FALSE(image.isNull());
    const QByteArray folder = qgetenv("KV_SCREENSHOT_DIR");
    if (!folder.isEmpty())
        EXPECT_TRUE(image.save(QString::fromLocal8Bit(folder) + QStringLiteral("/controllers.png")));
}

} // namespace
