// Watch lists and the call stack: values followed by name through a variable made anew,
// rows that are not there, and the debug panel's watch of a row that is no variable.
#include "debugger/sessionfakes.h"

#include "debugger/callstackmanager.h"
#include "debugger/debugeditor.h"
#include "debugger/varwatchmanager.h"

#include "kv/engineapi/variable.h"
#include "kv/engineapi/variablesmodel.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTreeView>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Both instances made in a test bear the same name, so a lookup by name finds the second once the
// first is gone.
class Value : public KV::Variable
{
public:
    explicit Value(int value)
        : m_value(value)
    {
    }
    QString name() const override { return QStringLiteral("players[0].life"); }
    QVariant value() const override { return m_value; }
    // The new value goes through toInt(), so text that is no number becomes 0. valueChanged() is
    // emitted even when the value stays the same.
    bool setValue(const QVariant& value) override
    {
        m_value = value.toInt();
        emit valueChanged();
        return true;
    }

private:
    int m_value;
};

// One group row holding one value row, shown as the debugger's model shows it.
class Model : public KV::VariablesModel
{
public:
    // The internal id tells the two levels apart: 1 for the group row, 2 for the value row below
    // it. hasIndex() turns a row or column outside the counts into an invalid index.
    QModelIndex index(int row, int column, const QModelIndex& parent) const override
    {
        if (!hasIndex(row, column, parent))
            return QModelIndex();
        return createIndex(row, column, quintptr(parent.isValid() ? 2 : 1));
    }
    // Id 2 leads up to the group at row 0, column 0. The group has id 1 and an invalid index has
    // id 0, so both get an invalid parent.
    QModelIndex parent(const QModelIndex& child) const override
    {
        return child.internalId() == 2 ? createIndex(0, 0, quintptr(1)) : QModelIndex();
    }
    // The root and column 0 of the group have one child row each; the value row has none, which
    // ends the tree. The count does not depend on `value`, so the row stays while there is no
    // variable.
    int rowCount(const QModelIndex& parent) const override
    {
        return !parent.isValid() || (parent.internalId() == 1 && parent.column() == 0) ? 1 : 0;
    }
    // The first branch takes whatever is not the display text of a live value row, and gives
    // "Players" for column 0 of the group whatever the role. For a value of 1000 the value row
    // reads "shown 1000" in column 1 and "Integer" in the other columns; under Qt::EditRole it
    // gives nothing.
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || index.internalId() != 2 || !value)
            return index.internalId() == 1 && index.column() == 0 ? QVariant(QStringLiteral("Players")) : QVariant();
        return index.column() == 1 ? QVariant(QStringLiteral("shown %1").arg(value->value().toInt()))
                                   : QVariant(QStringLiteral("Integer"));
    }
    KV::Variable* variable(const QModelIndex& index) const override
    {
        return index.internalId() == 2 ? value : nullptr;
    }
    // QTreeView::edit() opens no editor on an index without ItemIsEditable, so the value column
    // gets that flag here.
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        const Qt::ItemFlags flags = KV::VariablesModel::flags(index);
        return index.column() == 1 ? flags | Qt::ItemIsEditable : flags;
    }
    // The swap lies between the two reset calls, so attached views drop their old indexes and read
    // again. The model does not own `next`: the caller keeps it alive until it is replaced.
    void replace(KV::Variable* next)
    {
        beginResetModel();
        value = next;
        endResetModel();
    }
    KV::Variable* value = nullptr;
};

class Debugger : public KVTest::NullDebugger
{
public:
    KV::Variable* variable(const QString& name) const override
    {
        return model.value && model.value->name() == name ? model.value : nullptr;
    }
    KV::VariablesModel* liveVariables() const override { return &model; }
    // Mutable because liveVariables() is const yet hands out a pointer through which the model can
    // be changed.
    mutable Model model;
};

TEST(VarWatches, AVariableMadeAnewShowsNoneThenItsNewValue)
{
    Debugger debugger;
    auto first = std::make_unique<Value>(1000);
    debugger.model.replace(first.get());
    KVS::VarWatchManager watches;
    const QModelIndex cell = debugger.model.index(0, 1, debugger.model.index(0, 0, QModelIndex()));
    watches.add(first.get(), cell, QStringLiteral("Integer"));
    // The row shows the text of the model's cell, "shown 1000", and not the bare 1000 of the
    // variable.
    EXPECT_EQ(watches.data(watches.index(0, 1)).toString(), QLatin1String("shown 1000"));
    // Made after add(), so the one signal counted below belongs to setValue().
    QSignalSpy changed(&watches, &QAbstractItemModel::dataChanged);
    first->setValue(900);
    EXPECT_EQ(changed.count(), 1);

    // The model lets go of the pointer before the object is destroyed; in the other order it would
    // hold a dangling one.
    debugger.model.replace(nullptr);
    first.reset();
    // The watch outlives its variable: the row remains and shows "---" until regenerate() finds a
    // variable again.
    EXPECT_EQ(watches.data(watches.index(0, 1)).toString(), QLatin1String("---"));
    auto second = std::make_unique<Value>(750);
    debugger.model.replace(second.get());
    // The debugger's lookup by name returns `second`, so row 0 is bound to it and reads 750
    // without another add().
    watches.regenerate(&debugger);
    EXPECT_EQ(watches.data(watches.index(0, 1)).toString(), QLatin1String("shown 750"));
    EXPECT_EQ(watches.data(watches.index(0, 2)).toString(), QLatin1String("Integer"));
    EXPECT_EQ(watches.varIndex(second.get()), 0);
}

TEST(VarWatches, RowsThatAreNotThereChangeNothing)
{
    Value a(1);
    Value b(2);
    KVS::VarWatchManager watches;
    QSignalSpy removed(&watches, &QAbstractItemModel::rowsRemoved);
    // Clearing a list with no rows must not report a removal either; the spy is already listening.
    watches.clear();
    watches.add(&a, QModelIndex(), QStringLiteral("Integer"));
    watches.add(&b, QModelIndex(), QStringLiteral("Integer"));
    watches.remove(5);
    EXPECT_EQ(watches.rowCount(), 2);
    EXPECT_EQ(removed.count(), 0);
    // Added with an invalid index, the watch has no cell text to show, so column 1 holds the
    // variable's own value, the integer 2.
    EXPECT_EQ(watches.data(watches.index(1, 1)), QVariant(2));
    watches.remove(0);
    EXPECT_EQ(watches.data(watches.index(0, 0)).toString(), QLatin1String("players[0].life"));
}

TEST(DebugPanel, WatchesOnlyVariables)
{
    DebugTest::Interface application;
    KVS::DebugEditor panel(application, nullptr);
    ASSERT_NE(panel.view(), nullptr);
    Debugger debugger;
    Value life(1000);
    debugger.model.replace(&life);
    panel.setModel(&debugger.model);
    QSignalSpy requests(&panel, &KVS::DebugEditor::watchRequested);
    const QModelIndex group = debugger.model.index(0, 0, QModelIndex());
    // Model::variable() gives null for the group row, so watch1() has nothing to request and emits
    // no signal.
    panel.select(group);
    panel.watch1();
    EXPECT_EQ(requests.count(), 0);
    panel.select(debugger.model.index(0, 0, group));
    panel.watch2();
    // watch2() passes 1 as the first argument, so the lists are numbered from 0 in the signal; the
    // fourth argument carries the type text.
    ASSERT_EQ(requests.count(), 1);
    EXPECT_EQ(requests.first().at(0).toInt(), 1);
    EXPECT_EQ(requests.first().at(3).toString(), QLatin1String("Integer"));
    EXPECT_EQ(panel.name(), std::string("debug"));
}

// The value editor opens on the value the cell shows; the column widths the user leaves stay
// while the run's models come and go.
TEST(DebugPanel, EditsFromTheShownValueAndKeepsItsColumnWidths)
{
    DebugTest::Interface application;
    KVS::DebugEditor panel(application, nullptr);
    QTreeView* view = panel.view();
    ASSERT_NE(view, nullptr);
    view->resize(400, 300);
    view->show();
    Debugger debugger;
    Value life(1000);
    debugger.model.replace(&life);
    panel.setModel(&debugger.model);
    // The cell lies below the group row, which has to be open before the cell can be edited on
    // screen.
    view->expandAll();
    const QModelIndex cell = debugger.model.index(0, 1, debugger.model.index(0, 0, QModelIndex()));
    view->edit(cell);
    // Item views make their editors children of the viewport, so the search starts there. The
    // model has no value for Qt::EditRole, so the text expected below has to come from the
    // displayed one.
    auto* editor = view->viewport()->findChild<QLineEdit*>();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->text(), QLatin1String("shown 1000"));
    view->closePersistentEditor(cell);

    view->header()->resizeSection(0, 150);
    view->header()->resizeSection(1, 120);
    // Without a model the header has no sections left to hold the widths, so the panel has to
    // carry 150 and 120 over to the next setModel().
    panel.setModel(nullptr);
    panel.setModel(&debugger.model);
    EXPECT_EQ(view->header()->sectionSize(0), 150);
    EXPECT_EQ(view->header()->sectionSize(1), 120);
}

TEST(CallStack, FramesReplaceEachOther)
{
    KVS::CallStackManager stack;
    QSignalSpy removed(&stack, &QAbstractItemModel::rowsRemoved);
    stack.update({{QStringLiteral("main"), QString(), 0, nullptr}});
    ASSERT_EQ(stack.rowCount(), 1);
    // Column 0 numbers the frames from 1, so row 0 reads 1.
    EXPECT_EQ(stack.data(stack.index(0, 0)), QVariant(1));
    EXPECT_EQ(stack.data(stack.index(0, 1)).toString(), QLatin1String("main"));
    // With one frame in the list, 1 is already past the end and yields null.
    EXPECT_EQ(stack.localVariables(1), nullptr);
    stack.update({});
    EXPECT_EQ(stack.rowCount(), 0);
    // Filling the empty list removes no rows, so the single removal comes from the update with no
    // frames.
    EXPECT_EQ(removed.count(), 1);
}

} // namespace
