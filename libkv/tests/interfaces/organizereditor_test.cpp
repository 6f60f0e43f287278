/*
 * Drives the organizer editor through a real list view and real actions, without a main window. A
 * test interface hands these to the editor and keeps them by name, so a test can select rows,
 * trigger an action and look at the outcome. The letter list stands behind the view as the edited
 * object and records the moves it is asked for. The editor must be activated before it gets its
 * object.
 */
#include "interfaces/letterlist.h"

#include "support/askinginterface.h"

#include "kv/core/names.h"
#include "kv/organizer/organizereditor.h"
#include "kv/widgets/control.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QListView>
#include <QMap>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Hands out the organizer's list view and actions the way the window's controls do.
class OrganizerInterface : public KVTest::AskingInterface
{
public:
    // The actions have no parent, so they are deleted here.
    ~OrganizerInterface() override { qDeleteAll(actions); }
    QAction* action(const char* const*, const QString& name, const KV::Translator*, unsigned, bool, QObject* receiver,
                    const char* slot, const char* enableSignal, bool) override
    {
        auto* a = new QAction(name);
        QObject::connect(a, SIGNAL(triggered()), receiver, slot);
        // The editor's own signal switches the action on and off, which lets a test read the state
        // from isEnabled().
        QObject::connect(receiver, enableSignal, a, SLOT(setEnabled(bool)));
        actions.insert(name, a);
        return a;
    }
    QWidget* control(const QString& name, const KV::Control& declaration) override
    {
        const KV::WidgetControl* widget = KV::WidgetControl::fromDeclaration(declaration);
        // Other controls, and declarations that are not for a widget, get no widget.
        if (name != QLatin1String("org_list") || !widget)
            return nullptr;
        QObject::connect(&list, SIGNAL(doubleClicked(QModelIndex)), widget->receiver, widget->slot);
        return &list;
    }
    QVariant option(const QString& key, const QVariant& defaultValue) const override
    {
        return options.value(key, defaultValue);
    }

    QListView list;
    QMap<QString, QAction*> actions;
    QVariantMap options;
};

class OrganizerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set before the object is handed over, because the editor decides then whether its
        // actions are enabled.
        iface.options.insert(QLatin1String(KV::Names::showOrganizer), true);
        organizer = std::make_unique<KV::OrganizerEditor>(iface);
        organizer->activate();
        organizer->setObject(&letters);
    }
    // Replaces the selection. A row past the end has no valid index and selects nothing, as with
    // row 12 below.
    void select(const QList<int>& rows)
    {
        iface.list.selectionModel()->clearSelection();
        for (int row : rows)
            iface.list.selectionModel()->select(letters.index(row), QItemSelectionModel::Select);
    }
    QList<int> selected() const
    {
        QList<int> rows;
        for (const QModelIndex& index : iface.list.selectionModel()->selectedRows())
            rows << index.row();
        // selectedRows() promises no order, so the rows are sorted for comparison.
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    void trigger(const char* name) { iface.actions.value(QLatin1String(name))->trigger(); }
    // True if the view's key press was accepted, which the tests take as the sign that a deletion
    // went through.
    bool pressDelete()
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        return QCoreApplication::sendEvent(&iface.list, &press) && press.isAccepted();
    }

    // Members are destroyed in reverse order, so the editor goes before the list and the interface
    // it works on.
    OrganizerInterface iface;
    LetterList letters{QStringLiteral("ABCDEFGHIJ")};
    std::unique_ptr<KV::OrganizerEditor> organizer;
};

using Moves = QList<QPair<unsigned, unsigned>>;

TEST_F(OrganizerTest, MovesTheSelectedBlock)
{
    // Moving up works from the lowest row and closes gaps: 3 goes to 2, then 5 to 3, right behind
    // it. Moving down mirrors this from the highest row. Steps of ten stop at the ends, so row 4
    // goes to 0 and row 2 to 9.
    const struct
    {
        const char* action;
        QList<int> rows;
        Moves moves;
        QList<int> after;
        // Not the same as having moves: a step of ten at the edge still emits changed, a single
        // step there does not.
        bool emits;
    } cases[] = {
        {"org_up", {3, 5}, {{3, 2}, {5, 3}}, {2, 3}, true},
        {"org_up", {5, 3}, {{3, 2}, {5, 3}}, {2, 3}, true},
        {"org_down", {3, 5}, {{5, 6}, {3, 5}}, {5, 6}, true},
        {"org_up", {0}, {}, {0}, false},
        {"org_up_10", {0}, {}, {0}, true},
        {"org_up_10", {4, 12}, {{4, 0}}, {0}, true},
        {"org_down_10", {9}, {}, {9}, true},
        {"org_down_10", {2}, {{2, 9}}, {9}, true},
        {"org_top", {4, 6}, {{4, 0}, {6, 1}}, {0, 1}, true},
        {"org_bottom", {1, 2}, {{2, 9}, {1, 8}}, {8, 9}, true},
        {"org_up", {}, {}, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.action) + " " + std::to_string(c.rows.value(0, -1)));
        // Refilled without model signals, which works because the number of rows stays at ten.
        letters.items = QString(QStringLiteral("ABCDEFGHIJ")).split(QString(), Qt::SkipEmptyParts);
        letters.moves.clear();
        select(c.rows);
        QSignalSpy changed(organizer.get(), &KV::OrganizerEditor::changed);
        trigger(c.action);
        EXPECT_EQ(letters.moves, c.moves);
        EXPECT_EQ(selected(), c.after);
        EXPECT_EQ(changed.count(), c.emits ? 1 : 0);
        EXPECT_EQ(letters.batches, 0);
    }
}

// DBAC becomes BDAC, then ABDC, then ABCD: each letter that is out of place goes straight to its
// position in one move.
TEST_F(OrganizerTest, AutomaticOrderIsAnInsertionSort)
{
    letters.items = QStringList{"D", "B", "A", "C"};
    QSignalSpy changed(organizer.get(), &KV::OrganizerEditor::changed);
    trigger("org_auto");
    EXPECT_EQ(letters.letters(), QStringLiteral("ABCD"));
    EXPECT_EQ(letters.moves, (Moves{{1, 0}, {2, 0}, {3, 2}}));
    EXPECT_EQ(changed.count(), 1);
}

// Removing row 1 first would shift E to row 3, and row 4 would then be F. From the highest row
// down, B and E are the ones that go.
TEST_F(OrganizerTest, DeleteAsksAndRemovesFromTheHighestRow)
{
    select({1, 4});
    iface.answer = KV::Interface::No;
    EXPECT_FALSE(pressDelete());
    EXPECT_EQ(letters.letters(), QStringLiteral("ABCDEFGHIJ"));
    ASSERT_EQ(iface.questions.size(), 1);
    EXPECT_EQ(iface.questions[0].text, QStringLiteral("Do you really want to delete the selected item(s)?"));
    EXPECT_EQ(iface.questions[0].defaultButton, KV::Interface::Yes);
    iface.answer = KV::Interface::Yes;
    EXPECT_TRUE(pressDelete());
    EXPECT_EQ(letters.letters(), QStringLiteral("ACDFGHIJ"));
}

TEST_F(OrganizerTest, ButtonsNeedTheOptionAndItemsAndDoubleClickGivesTheRow)
{
    QAction* up = iface.actions.value(QStringLiteral("org_up"));
    EXPECT_TRUE(up->isEnabled());
    iface.options.insert(QLatin1String(KV::Names::showOrganizer), false);
    // Changing the option has no effect by itself in this test; setting the object again makes the
    // editor look at it.
    organizer->setObject(&letters);
    EXPECT_FALSE(up->isEnabled());
    iface.options.insert(QLatin1String(KV::Names::showOrganizer), true);
    LetterList empty{QString()};
    organizer->setObject(&empty);
    EXPECT_FALSE(up->isEnabled());
    organizer->setObject(&letters);
    QSignalSpy clicked(organizer.get(), &KV::OrganizerEditor::itemClicked);
    // Reaches the editor through the connection made in control().
    emit iface.list.doubleClicked(letters.index(7));
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked[0][0].toInt(), 7);
    // Deactivating must also detach the view's model and drop the object, so neither refers to the
    // list any longer.
    organizer->deactivate();
    EXPECT_FALSE(up->isEnabled());
    EXPECT_EQ(iface.list.model(), nullptr);
    EXPECT_EQ(organizer->object(), nullptr);
}

} // namespace
