/*
 * Checks what the variables model and the emulator base class provide by themselves, through
 * subclasses that fill in little more than the required overrides. The model has two childless
 * rows, so columns and headers come from the base class. The emulator owns such a model and runs
 * nothing, which leaves its live update rate to be tested.
 */
#include "support/nullemulator.h"

#include "kv/engineapi/variable.h"
#include "kv/engineapi/variablesmodel.h"

#include <gtest/gtest.h>

namespace {

// A flat variables tree with no variables behind its rows.
class FlatVariables : public KV::VariablesModel
{
public:
    // Only top-level indexes are made. A valid parent gives an invalid index, in step with
    // rowCount(), which reports two rows at the root and none below them.
    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? QModelIndex() : createIndex(row, column);
    }
    QModelIndex parent(const QModelIndex&) const override { return QModelIndex(); }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : 2; }
    QVariant data(const QModelIndex&, int) const override { return QVariant(); }
    KV::Variable* variable(const QModelIndex&) const override { return nullptr; }
};

TEST(VariablesModel, ThreeColumnsEverywhere)
{
    FlatVariables model;
    EXPECT_EQ(model.columnCount(), 3);
    // The count must hold below a row as well as at the root, although the row has no children.
    EXPECT_EQ(model.columnCount(model.index(1, 0)), 3);
}

TEST(VariablesModel, HeaderTexts)
{
    FlatVariables model;
    // The texts do not depend on the orientation: section 1 is "Value" for rows as for columns.
    for (Qt::Orientation orientation : {Qt::Horizontal, Qt::Vertical}) {
        EXPECT_EQ(model.headerData(0, orientation, Qt::DisplayRole).toString(), QStringLiteral("Name"));
        EXPECT_EQ(model.headerData(1, orientation, Qt::DisplayRole).toString(), QStringLiteral("Value"));
        EXPECT_EQ(model.headerData(2, orientation, Qt::DisplayRole).toString(), QStringLiteral("Type"));
    }
    // Sections on either side of 0 to 2, and roles other than the display role tested here, give
    // an invalid variant instead of a text.
    EXPECT_FALSE(model.headerData(3, Qt::Horizontal, Qt::DisplayRole).isValid());
    EXPECT_FALSE(model.headerData(-1, Qt::Horizontal, Qt::DisplayRole).isValid());
    EXPECT_FALSE(model.headerData(0, Qt::Horizontal, Qt::DecorationRole).isValid());
}

// The least emulator: nothing runs.
class IdleEmulator : public KVTest::NullEmulator
{
public:
    // The method is const but must return a mutable model, hence the cast. The model is a member,
    // so the pointer is good only while the emulator lives.
    KV::VariablesModel* liveVariables() const override { return const_cast<FlatVariables*>(&variables); }
    bool addBreakpoint(Breakpoint* breakpoint) override
    {
        breakpoint->ignore();
        return false;
    }
    bool removeBreakpoint(Breakpoint*) override { return true; }
    void stepFrame() override { emit interrupted(true); }
    void stop() override { emit finished(); }
    // Accepts 0 to 3, 5 and 6; 4 lies inside the range but is refused.
    bool canRun(int type) override { return type >= 0 && type <= 6 && type != 4; }

    FlatVariables variables;
};

TEST(Debugger, LiveUpdateRateStartsAtTen)
{
    IdleEmulator emulator;
    EXPECT_EQ(emulator.liveUpdateRate(), 10u);
    emulator.setLiveUpdateRate(3);
    EXPECT_EQ(emulator.liveUpdateRate(), 3u);
}

} // namespace
