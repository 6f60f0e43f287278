/*
 * Drives the export, delete, rename and save dialogs of the group commands from code instead of by
 * a user. Widgets are found by object name and type, set through the helpers, and the outcome is
 * read back with group() or getInfo(), mostly without showing the dialog. Only the button box test
 * runs exec(), with a click queued beforehand. The object names used here are therefore a contract
 * with the forms: renaming a widget breaks these tests even when the dialog looks the same.
 */
#include "groupdialogs/delgrp.h"
#include "groupdialogs/expdlg.h"
#include "groupdialogs/rengrp.h"
#include "groupdialogs/saveitem.h"

#include "support/kvtest.h"
#include "support/nullinterface.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <string>

namespace {

// Keeps the names of the icons asked for.
class IconInterface : public KVTest::NullInterface
{
public:
    // Registering in the constructor means the recorder has to exist before the dialogs whose
    // icons it should note.
    IconInterface() { setGlobalInterface(this); }
    QIcon icon(const QString& name) const override
    {
        names << name;
        return {};
    }
    // Mutable because icon() is const by its base class but still has to record; names stay in the
    // order of the requests.
    mutable QStringList names;
};

// Searches the whole widget tree below the dialog and reports the missing name on failure. Callers
// dereference the result at once, so both T and the name must match the form.
template <typename T>
T* child(const QDialog& dialog, const char* name)
{
    T* widget = dialog.findChild<T*>(QLatin1String(name));
    if (!widget)
        KVTest::failTest(std::string("no child ") + name);
    return widget;
}

// Checking one radio button unchecks its exclusive siblings, so the tests switch choices without
// unchecking anything.
void check(const QDialog& dialog, const char* name)
{
    child<QRadioButton>(dialog, name)->setChecked(true);
}

void setValue(const QDialog& dialog, const char* name, int value)
{
    child<QSpinBox>(dialog, name)->setValue(value);
}

// Presses the button box's button of `which` while the dialog runs modally.
int runAndPress(QDialog& dialog, QDialogButtonBox::StandardButton which)
{
    // exec() blocks, so the click must be queued first; the zero timer fires once the dialog's own
    // event loop runs. Passing the dialog as context drops the click if the dialog is destroyed
    // earlier.
    QTimer::singleShot(0, &dialog, [&dialog, which] {
        child<QDialogButtonBox>(dialog, "buttonBox")->button(which)->click();
    });
    return dialog.exec();
}

} // namespace

TEST(GroupDialogs, FormsHaveTheirTitlesRangesAndDefaults)
{
    ExpDlg exp(nullptr, "snd_export");
    DelGrp del(nullptr, 3, "snd_delete_grp");
    RenGrp ren(nullptr, 4);
    SaveItem save(nullptr, 5, "spr_crop");
    EXPECT_EQ(exp.windowTitle(), QStringLiteral("Export"));
    EXPECT_EQ(del.windowTitle(), QStringLiteral("Delete group"));
    EXPECT_EQ(ren.windowTitle(), QStringLiteral("Rename group"));
    EXPECT_EQ(save.windowTitle(), QStringLiteral("Range"));
    EXPECT_EQ(del.windowModality(), Qt::WindowModal);
    EXPECT_EQ(ren.windowModality(), Qt::WindowModal);
    EXPECT_EQ(exp.windowModality(), Qt::NonModal);
    EXPECT_EQ(child<QLabel>(ren, "label_4")->text(), QStringLiteral("New group:"));
    // The second group field belongs to renaming only. findChild is called directly because
    // child() would fail the test on the expected null.
    EXPECT_EQ(del.findChild<QSpinBox*>(QStringLiteral("Grp_2")), nullptr);
    EXPECT_EQ(child<QRadioButton>(del, "Intervall")->text(), QStringLiteral("Interval"));
    EXPECT_EQ(child<QCheckBox>(save, "interval")->text(), QStringLiteral("Interval"));
    // The element type is spelled out because the four pointers have different types and could not
    // be deduced to a common one.
    for (const QDialog* dialog : std::initializer_list<const QDialog*>{&exp, &del, &ren, &save}) {
        for (const QSpinBox* spin : dialog->findChildren<QSpinBox*>()) {
            EXPECT_EQ(spin->minimum(), 0) << qPrintable(spin->objectName());
            EXPECT_EQ(spin->maximum(), 65535) << qPrintable(spin->objectName());
        }
        auto* box = child<QDialogButtonBox>(*dialog, "buttonBox");
        EXPECT_EQ(box->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    }
}

// Untouched dialogs give their defaults and presets; presets outside the spin boxes'
// range are clamped.
TEST(GroupDialogs, DefaultsAndClampedPresets)
{
    // -1 stands for no single group, the result while "all" is chosen.
    EXPECT_EQ(ExpDlg(nullptr, "snd_export").group(), -1);
    // 70000 lies above the spin box maximum and becomes 65535; the -5 below becomes 0 in the same
    // way.
    const DelGrpInfo del = DelGrp(nullptr, 70000, "snd_delete_grp").getInfo();
    EXPECT_EQ(del.group, 65535);
    EXPECT_EQ(del.start, 0);
    EXPECT_EQ(del.end, 0);
    EXPECT_TRUE(del.entireGroup);
    const RenGrpInfo ren = RenGrp(nullptr, -5).getInfo();
    EXPECT_EQ(ren.group, 0);
    EXPECT_EQ(ren.newGroup, 0);
    EXPECT_TRUE(ren.entireGroup);
    const SaveItemInfo save = SaveItem(nullptr, 12, "spr_crop").getInfo();
    EXPECT_EQ(save.range, 0);
    EXPECT_FALSE(save.interval);
    EXPECT_EQ(save.group, 12);
    EXPECT_EQ(save.start, 0);
    EXPECT_EQ(save.end, 0);
}

// The radio button decides whether the spin box counts: "allgrp" returns its value, first the
// default 0 and then 42, while "all" returns -1 although 42 is still entered.
TEST(GroupDialogs, ExportGroupIsTheSpinBoxOnceEntireGroupIsChosen)
{
    ExpDlg dialog(nullptr, "spr_export");
    check(dialog, "allgrp");
    EXPECT_EQ(dialog.group(), 0);
    setValue(dialog, "grp", 42);
    EXPECT_EQ(dialog.group(), 42);
    check(dialog, "all");
    EXPECT_EQ(dialog.group(), -1);
}

// Every field is returned as entered whichever radio button is chosen, a reversed
// interval included; renaming onto the same group is not refused.
TEST(GroupDialogs, RecordsCarryEveryFieldAsEntered)
{
    DelGrp del(nullptr, 3, "snd_delete_grp");
    setValue(del, "Start", 9);
    setValue(del, "End", 5);
    DelGrpInfo d = del.getInfo();
    EXPECT_EQ(d.group, 3);
    EXPECT_EQ(d.start, 9);
    EXPECT_EQ(d.end, 5);
    EXPECT_TRUE(d.entireGroup);
    // The record d is a copy from before this click, so getInfo() is called again to see the
    // change.
    check(del, "Intervall");
    EXPECT_FALSE(del.getInfo().entireGroup);

    RenGrp ren(nullptr, 3);
    setValue(ren, "Grp_2", 3);
    setValue(ren, "Start", 1);
    setValue(ren, "End", 2);
    check(ren, "Intervall");
    const RenGrpInfo r = ren.getInfo();
    EXPECT_EQ(r.group, 3);
    EXPECT_EQ(r.newGroup, 3);
    EXPECT_EQ(r.start, 1);
    EXPECT_EQ(r.end, 2);
    EXPECT_FALSE(r.entireGroup);

    SaveItem save(nullptr, 7, "spr_saveimg_aligned");
    child<QCheckBox>(save, "interval")->setChecked(true);
    setValue(save, "start", 4);
    setValue(save, "end", 8);
    struct Case
    {
        const char* radio;
        int range;
    };
    // One dialog serves the three cases: only range follows the radio button, while the interval
    // box, group and limits must survive each switch.
    for (const Case& c : {Case{"cur", 0}, Case{"all", 1}, Case{"grp", 2}}) {
        check(save, c.radio);
        const SaveItemInfo s = save.getInfo();
        EXPECT_EQ(s.range, c.range) << c.radio;
        EXPECT_TRUE(s.interval);
        EXPECT_EQ(s.group, 7);
        EXPECT_EQ(s.start, 4);
        EXPECT_EQ(s.end, 8);
    }
}

// Closing a dialog only hides it, so the same object can run again and give a new result.
TEST(GroupDialogs, ButtonBoxAcceptsAndRejects)
{
    DelGrp del(nullptr, 1, "snd_delete_grp");
    EXPECT_EQ(runAndPress(del, QDialogButtonBox::Ok), QDialog::Accepted);
    EXPECT_EQ(runAndPress(del, QDialogButtonBox::Cancel), QDialog::Rejected);
    SaveItem save(nullptr, 1, "spr_crop");
    EXPECT_EQ(runAndPress(save, QDialogButtonBox::Ok), QDialog::Accepted);
    ExpDlg exp(nullptr, "snd_export");
    EXPECT_EQ(runAndPress(exp, QDialogButtonBox::Cancel), QDialog::Rejected);
    RenGrp ren(nullptr, 1);
    EXPECT_EQ(runAndPress(ren, QDialogButtonBox::Ok), QDialog::Accepted);
}

// The dialogs are temporaries, destroyed at the end of their statement, as the icon is requested
// during construction. RenGrp gets no command name and asks for its fixed icon. Comparing the full
// list also catches a second request by one dialog.
TEST(GroupDialogs, WindowIconsAreTheCommandsIcons)
{
    IconInterface iface;
    ExpDlg(nullptr, "snd_export");
    DelGrp(nullptr, 0, "spr_delete_grp");
    RenGrp(nullptr, 0);
    SaveItem(nullptr, 0, "spr_crop");
    EXPECT_EQ(iface.names, (QStringList{QStringLiteral("snd_export"), QStringLiteral("spr_delete_grp"),
                                        QStringLiteral("spr_rename_grp"), QStringLiteral("spr_crop")}));
}
