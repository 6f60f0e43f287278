/*
 * Tests the controls that build widgets from declarations, and the tree view that keeps expanded
 * items. A declaration names a control type and, optionally, a receiver with its slot and signals;
 * the control makes the widget and connects the two in both directions. setup() names the widget
 * for a placement, and a shared control makes a new widget on each such call. The tree view cases
 * use a small model with fixed ids and switch models back and forth to see what is restored.
 */
#include "controls/econtrol.h"
#include "shell/names.h"
#include "widgets/etreeview.h"

#include "actions/testtexts.h"
#include "kv/filebrowse/filebrowseedit.h"
#include "kv/models/treemodel.h"
#include "kv/propertyedit/propertyedit.h"
#include "kv/section/section.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Text n reads "text n" and its tip "tip n", so an expected string shows which id was used.
const TestTexts controlTexts;

// The receiver of value controls: counts the values it is given and drives its widgets.
class Receiver : public QObject
{
    Q_OBJECT

public:
    // Holds one entry per call of the slot, so a doubled or missing notice shows up as well as a
    // wrong value.
    QList<int> values;

    QList<bool> toggles;
    QStringList paths;

public slots:
    // The widgets call these slots through connections made by name, so the signatures must match
    // the SLOT() texts in the declarations.
    void valueChanged(int value) { values << value; }
    void sectionToggled(bool on) { toggles << on; }
    void pathChanged(const QString& path) { paths << path; }

signals:
    // The cases emit these signals to drive a widget through its control, the opposite direction
    // to the slots.
    void setValue(int value);
    void setOpen(bool on);
    void setPath(const QString& path);
    void enabled(bool on);
};

// Declares a control wired to the receiver in full: value out, value in, and enabled state. The
// signatures are strings matched at run time, so a changed one here would still compile but
// connect nothing.
KV::WidgetControl head(KV::Control::Type type, Receiver* receiver, bool shared = false)
{
    return KV::WidgetControl::make(type, receiver, SLOT(valueChanged(int)), SIGNAL(setValue(int)),
                                   SIGNAL(enabled(bool)), shared);
}

// A declaration without a range gives a spin box from -99999 to 99999, while the extended one
// brings its own limits.
TEST(Controls, SpinBoxRangeDependsOnTheRecordSize)
{
    Receiver receiver;
    const KV::WidgetControl plain = head(KV::Control::SpinBox, &receiver);
    EWidgetControl wide(&plain.declaration());
    auto* spin = qobject_cast<QSpinBox*>(wide.widget());
    ASSERT_TRUE(spin);
    EXPECT_EQ(spin->minimum(), -99999);
    EXPECT_EQ(spin->maximum(), 99999);

    const KV::WidgetControl::SpinBox ranged = KV::WidgetControl::SpinBox::make(plain, 0, 10);
    EWidgetControl narrow(&ranged.declaration());
    // The control is not shared, so setup() only names the widget and returns it.
    spin = qobject_cast<QSpinBox*>(narrow.setup(QStringLiteral("spr_x")));
    ASSERT_TRUE(spin);
    EXPECT_EQ(spin->objectName(), QStringLiteral("spr_x"));
    EXPECT_EQ(spin->maximum(), 10);
    // The value 7 lies within 0 to 10 and arrives unchanged; the spin box would cut a value above
    // 10 down to 10.
    spin->setValue(7);
    EXPECT_EQ(receiver.values, QList<int>{7});
    emit receiver.setValue(3);
    EXPECT_EQ(spin->value(), 3);
    emit receiver.enabled(false);
    EXPECT_FALSE(spin->isEnabled());
}

// A declaration without a receiver still gives a usable widget, just without connections. The
// external type builds nothing, so callers must expect null from both widget() and setup().
TEST(Controls, InertDeclarationAndUnknownTypesMakeNoConnectionsOrWidgets)
{
    const KV::WidgetControl inert = KV::WidgetControl::make(KV::Control::Slider);
    EWidgetControl slider(&inert.declaration());
    ASSERT_TRUE(slider.widget());
    EXPECT_EQ(slider.widget()->minimumSize(), QSize(0, 0));

    const KV::WidgetControl external = KV::WidgetControl::make(KV::Control::ExternalWidget);
    EWidgetControl none(&external.declaration());
    EXPECT_EQ(none.widget(), nullptr);
    EXPECT_EQ(none.setup(QStringLiteral("nothing")), nullptr);
}

TEST(Controls, SectionFileBrowseAndPropertyGridKinds)
{
    Receiver receiver;
    const KV::WidgetControl sectionHead = KV::WidgetControl::make(
        KV::Control::Section, &receiver, SLOT(sectionToggled(bool)), SIGNAL(setOpen(bool)), SIGNAL(enabled(bool)));
    EWidgetControl sectionControl(&KV::WidgetControl::Text::make(sectionHead, &controlTexts, 1).declaration());
    auto* section = qobject_cast<KV::Section*>(sectionControl.widget());
    ASSERT_TRUE(section);
    // The caption sits on the tool button inside the section, so the text is looked up there.
    EXPECT_EQ(section->findChild<QToolButton*>()->text(), controlTexts.trText(1));
    // Opening from the receiver's side isn't silent: the section reports the change back, and the
    // slot gets one call.
    emit receiver.setOpen(true);
    EXPECT_TRUE(section->isExpanded());
    EXPECT_EQ(receiver.toggles, QList<bool>{true});
    emit receiver.enabled(false);
    EXPECT_FALSE(section->isEnabled());

    // No enable signal is given here; the value still goes both ways.
    const KV::WidgetControl browseHead = KV::WidgetControl::make(KV::Control::FileBrowse, &receiver,
                                                                 SLOT(pathChanged(QString)), SIGNAL(setPath(QString)));
    EWidgetControl browseControl(&browseHead.declaration());
    auto* browse = qobject_cast<KV::FileBrowseEdit*>(browseControl.widget());
    ASSERT_TRUE(browse);
    // As with the section, a path set from outside comes back through the slot once.
    emit receiver.setPath(QStringLiteral("sound/a.mp3"));
    EXPECT_EQ(browse->value(), QStringLiteral("sound/a.mp3"));
    EXPECT_EQ(receiver.paths, QStringList{QStringLiteral("sound/a.mp3")});

    const KV::WidgetControl gridHead = KV::WidgetControl::make(KV::Control::PropertyEdit);
    EWidgetControl gridControl(&gridHead.declaration());
    EXPECT_TRUE(dynamic_cast<KV::PropertyEdit*>(gridControl.widget()));
}

TEST(Controls, SharedSpinBoxMirrorsValuesAndCallsTheReceiverOnce)
{
    Receiver receiver;
    const KV::WidgetControl shared = head(KV::Control::SpinBox, &receiver, true);
    EWidgetControl control(&shared.declaration());
    // Unlike a single control, which has its widget from the start, a shared one has none before
    // the first setup().
    EXPECT_EQ(control.widget(), nullptr) << "a shared control makes widgets per placement";
    QVector<QSpinBox*> spins;
    // Three placements under the same name give three spin boxes, and widget() then returns the
    // latest.
    for (int i = 0; i < 3; ++i)
        spins << qobject_cast<QSpinBox*>(control.setup(QStringLiteral("snd_grp")));
    ASSERT_TRUE(spins.at(2));
    EXPECT_EQ(control.widget(), spins.at(2));

    // The change is made in the middle one, so it has to reach the widgets before and after it.
    // The receiver hears 42 once, not once per spin box.
    spins.at(1)->setValue(42);
    EXPECT_EQ(spins.at(0)->value(), 42);
    EXPECT_EQ(spins.at(2)->value(), 42);
    EXPECT_EQ(receiver.values, QList<int>{42});
    emit receiver.setValue(5);
    EXPECT_EQ(spins.at(0)->value(), 5);

    // The control must notice the deletion by itself: 3 widgets become 2. From here on the first
    // entry of spins dangles and must not be used.
    delete spins.at(0);
    EXPECT_EQ(control.widgets().size(), 2) << "a widget deleted elsewhere is forgotten";
    control.reset();
    EXPECT_TRUE(control.widgets().isEmpty());
}

TEST(Controls, ComboBoxItemsAndTranslationSwitchStaySilent)
{
    Receiver receiver;
    // The id lists end with -1, so these two give 2 and 3 items.
    const int first[] = {5, 6, -1};
    const int second[] = {7, 8, 9, -1};
    const KV::WidgetControl::ComboBox declared =
        KV::WidgetControl::ComboBox::make(head(KV::Control::ComboBox, &receiver), &controlTexts, first, false);
    EtrWidgetControl control(&declared.declaration());
    auto* combo = qobject_cast<QComboBox*>(control.widget());
    ASSERT_TRUE(combo);
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(1), QStringLiteral("text 6"));
    // The first item put into an empty combo box moves its current index from -1 to 0. Connecting
    // earlier would have passed that on to the receiver as if the user had chosen it.
    EXPECT_TRUE(receiver.values.isEmpty()) << "connected after the items are in";

    // The cast picks the int version of the signal, which is overloaded in Qt 5.
    QSignalSpy changes(combo, QOverload<int>::of(&QComboBox::currentIndexChanged));
    // Exchanging the items would normally change the current index on the way, yet none of that
    // may be signalled.
    control.setTranslation(second);
    EXPECT_EQ(changes.count(), 0);
    ASSERT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->itemText(2), QStringLiteral("text 9"));
}

// The minimum width follows the text shown at the moment, measured in the widget's own font, so it
// has to be set anew with each text.
TEST(Controls, TranslatedLabelAndCheckBoxWidths)
{
    const KV::WidgetControl::Text label =
        KV::WidgetControl::Text::make(KV::WidgetControl::make(KV::Control::Label), &controlTexts, 12);
    EtrWidgetControl labelControl(&label.declaration());
    auto* shown = qobject_cast<QLabel*>(labelControl.widget());
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->text(), QStringLiteral("text 12"));
    // A label shows one text, so the list holds a single id before the terminator.
    const int ids[] = {13, -1};
    labelControl.setTranslation(ids);
    EXPECT_EQ(shown->text(), QStringLiteral("text 13"));
    EXPECT_EQ(shown->minimumWidth(), QFontMetrics(shown->font()).horizontalAdvance(QStringLiteral("text 13")));

    const KV::WidgetControl::Text check =
        KV::WidgetControl::Text::make(KV::WidgetControl::make(KV::Control::CheckBox), &controlTexts, 14);
    EtrWidgetControl checkControl(&check.declaration());
    checkControl.retranslate();
    auto* box = qobject_cast<QCheckBox*>(checkControl.widget());
    ASSERT_TRUE(box);
    EXPECT_EQ(box->statusTip(), QStringLiteral("tip 14"));
    // A check box gets 30 pixels on top of its text: one that is 50 pixels wide would give a
    // minimum width of 80.
    EXPECT_EQ(box->minimumWidth(), QFontMetrics(box->font()).horizontalAdvance(QStringLiteral("text 14")) + 30);
}

TEST(Controls, ResetGivesASingleWidgetItsSizesBack)
{
    const KV::WidgetControl label = KV::WidgetControl::make(KV::Control::Label);
    EWidgetControl control(&label.declaration());
    // Both parents are destroyed before the control, which was declared earlier; that matters for
    // the clean-up at the end.
    QWidget page;
    EWidgetControl::setHoldingPage(&page);
    QWidget panel;
    QWidget* widget = control.setup(QStringLiteral("anim_frame_lb"));
    // The limits are noted before setFixedSize(), which overwrites the minimum and the maximum
    // with 33 by 44.
    const QSize minimum = widget->minimumSize();
    const QSize maximum = widget->maximumSize();
    widget->setParent(&panel);
    widget->setFixedSize(33, 44);
    control.reset();
    // The widget goes back to the holding page, so it no longer depends on the lifetime of the
    // panel.
    EXPECT_EQ(widget->parentWidget(), &page);
    EXPECT_EQ(widget->minimumSize(), minimum);
    EXPECT_EQ(widget->maximumSize(), maximum);
    // The page is a local, so the static pointer must not outlast it.
    EWidgetControl::setHoldingPage(nullptr);
    // Without this the page would delete its child while the control still holds it.
    widget->setParent(nullptr);
}

TEST(Controls, ToolButtonsPerPlacementAndMenuPopupModes)
{
    QAction action(QStringLiteral("Open"), nullptr);
    QMenu menu;
    EToolButtonControl plain(&action);
    EXPECT_EQ(plain.widget(), nullptr);
    auto* first = qobject_cast<QToolButton*>(plain.setup(QLatin1String(KVS::Names::fileOpen)));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->defaultAction(), &action);
    // The guarded pointer turns null when the button is deleted, which is how the case sees that
    // reset() destroys the buttons and doesn't merely forget them.
    QPointer<QWidget> second = plain.setup(QLatin1String(KVS::Names::fileOpen));
    EXPECT_EQ(plain.widget(), second.data());
    plain.reset();
    EXPECT_TRUE(second.isNull());
    EXPECT_EQ(plain.widget(), nullptr);

    // With an action and a menu a click opens the menu at once; without an action the button gets
    // a separate arrow for it. Both buttons can use the same menu, as a tool button doesn't take
    // ownership of it.
    EMenuToolButtonControl withAction(&action, &menu);
    auto* instant = qobject_cast<QToolButton*>(withAction.setup(QStringLiteral("a")));
    EXPECT_EQ(instant->popupMode(), QToolButton::InstantPopup);
    EXPECT_EQ(instant->menu(), &menu);
    EMenuToolButtonControl withoutAction(nullptr, &menu);
    auto* split = qobject_cast<QToolButton*>(withoutAction.setup(QStringLiteral("b")));
    EXPECT_EQ(split->popupMode(), QToolButton::MenuButtonPopup);
}

// A control made around an existing widget reports the external type, and setup() names and
// returns that very widget. It survives the control, so the case deletes it.
TEST(Controls, WrappedWidgetStaysTheCallers)
{
    auto* widget = new QLabel;
    {
        EWidgetControl control(widget, KV::WidgetControl::Events());
        EXPECT_EQ(control.type(), int(KV::Control::ExternalWidget));
        EXPECT_EQ(control.setup(QStringLiteral("pal_widget")), widget);
    }
    EXPECT_EQ(widget->objectName(), QStringLiteral("pal_widget"));
    delete widget;
}

// A two-level tree: rows 0 to 2, each with two children.
class Tree : public KV::TreeModel
{
public:
    QModelIndex index(int row, int column, const QModelIndex& parent) const override
    {
        if (row < 0 || column < 0 || row >= rowCount(parent) || column >= columnCount(parent))
            return QModelIndex();
        // A top row has its row number as id; a child has 10 * (parent id + 1) + row. The children
        // of row 1 are 20 and 21. Adding 1 keeps the children of row 0, 10 and 11, clear of the
        // top ids.
        return createIndex(row, column, quintptr(parent.isValid() ? 10 * (parent.internalId() + 1) + row : row));
    }
    QModelIndex parent(const QModelIndex& child) const override
    {
        // Reverses the formula: ids below 10 are top rows without a parent, and for 21 the parent
        // is 21 / 10 - 1 = 1. The parent's index is in column 0, as Qt models usually have it.
        return child.internalId() < 10 ? QModelIndex() : createIndex(int(child.internalId() / 10 - 1), 0,
                                                                      quintptr(child.internalId() / 10 - 1));
    }
    int rowCount(const QModelIndex& parent) const override
    {
        if (!parent.isValid())
            return 3;
        // Ids from 10 up are children and have no rows, which ends the tree at the second level.
        return parent.internalId() < 10 ? 2 : 0;
    }
    int columnCount(const QModelIndex&) const override { return 2; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        return role == Qt::DisplayRole ? QVariant(int(index.internalId())) : QVariant();
    }
};

TEST(TreeViews, ExpandedItemsComeBackWithTheModel)
{
    Tree tree;
    ETreeView view;
    // A view has the empty model from the start, so model() isn't null even before the first
    // setModel().
    EXPECT_EQ(view.model(), EmptyModel::instance());
    view.setModel(&tree);
    view.expand(tree.index(1, 0, QModelIndex()));
    // Expanding an open item again must not list its id twice.
    view.expand(tree.index(1, 0, QModelIndex()));
    EXPECT_EQ(tree.expandedIds(), QList<quintptr>{1});
    // An item that was opened and closed again leaves no id behind, so it stays closed when the
    // model returns.
    view.expand(tree.index(2, 0, QModelIndex()));
    view.collapse(tree.index(2, 0, QModelIndex()));
    EXPECT_EQ(tree.expandedIds(), QList<quintptr>{1});
    view.setColumnWidth(0, 77);

    // The cast selects one of the two setModel() overloads; a bare nullptr would fit both.
    view.setModel(static_cast<QAbstractItemModel*>(nullptr));
    EXPECT_EQ(view.model(), EmptyModel::instance());
    // The ids are kept by the model, not by the view, and bring the open item back. The column
    // width returns with them.
    view.setModel(&tree);
    EXPECT_TRUE(view.isExpanded(tree.index(1, 0, QModelIndex())));
    EXPECT_FALSE(view.isExpanded(tree.index(2, 0, QModelIndex())));
    EXPECT_EQ(view.columnWidth(0), 77);
}

TEST(TreeViews, WithoutExpandedItemsNothingIsRestored)
{
    Tree tree;
    ETreeView view;
    view.setModel(&tree);
    // The width of 50 is lost on the switch, because the model has no expanded ids.
    view.setColumnWidth(0, 50);
    view.setModel(static_cast<KV::TreeModel*>(nullptr));
    view.setModel(&tree);
    ETreeView fresh;
    fresh.setModel(&tree);
    // The default width depends on the style, so a new view serves as the measure in place of a
    // fixed number.
    EXPECT_EQ(view.columnWidth(0), fresh.columnWidth(0)) << "widths are only put back with expanded items";
    EXPECT_EQ(view.sizeHint(), QSize(228, 192));
}

// The debugger's variables are not a tree model: the view shows them all the same, and a tree
// model shown after them has its expanded items back.
TEST(TreeViews, AnyModelIsShown)
{
    // The models are declared before the view, so the view is destroyed first and doesn't outlive
    // what it shows.
    QStandardItemModel plain;
    plain.appendRow(new QStandardItem(QStringLiteral("players")));
    plain.item(0)->appendRow(new QStandardItem(QStringLiteral("P1: ")));
    Tree tree;
    ETreeView view;
    view.setModel(&tree);
    view.expand(tree.index(1, 0, QModelIndex()));
    // This call takes the general overload, since the model is no KV::TreeModel, and the view
    // shows it as it is.
    view.setModel(&plain);
    EXPECT_EQ(view.model(), &plain);
    EXPECT_EQ(view.model()->rowCount(view.model()->index(0, 0)), 1);
    // The expanded ids of the tree have to survive the time in which a model of another kind was
    // shown.
    view.setModel(&tree);
    EXPECT_TRUE(view.isExpanded(tree.index(1, 0, QModelIndex())));
    view.setModel(static_cast<QAbstractItemModel*>(nullptr));
    EXPECT_EQ(view.model(), EmptyModel::instance());
}

} // namespace

#include "econtrol_test.moc"
