/*
 * Checks message sources and the table that joins them. A source stores messages by type and is a
 * list model itself; once registered, its changes make the table rebuild its rows and emit
 * updated(), unless a begin/end pair holds that back. The table lists sources in registration
 * order, and either side may be destroyed first. Icons come from the published interface, or from
 * the library's own images without one.
 */
#include "core/testinterface.h"

#include "kv/project/messagelist.h"
#include "kv/project/projectfile.h"
#include "kv/project/simplemessages.h"

#include <QAbstractItemModelTester>
#include <QIcon>
#include <QImage>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

using KV::Message;

namespace {

// Two sources in one table: the first with two errors and a warning, the second with one
// piece of information. Both models are checked by Qt's model tester throughout.
struct TwoSources : ::testing::Test
{
    // The sources are filled before they are registered, so registration has to pick up existing
    // messages. The resulting table rows are 0 e1, 1 w1, 2 e2 and 3 i1, which the tests below rely
    // on.
    TwoSources()
    {
        first->add(Message::Error, QStringLiteral("e1"), 4, 2);
        first->add(Message::Warning, QStringLiteral("w1"), 0, 0);
        first->add(Message::Error, QStringLiteral("e2"), 9, 1);
        second->add(Message::Information, QStringLiteral("i1"), 12, 3);
        table.registerMessages(first.get());
        table.registerMessages(second.get());
    }

    // Declared before the sources so that it is destroyed after them: a dying source still has to
    // remove its rows from a live table.
    KV::MessageList table{nullptr};
    // Fatal mode aborts the run at the first breach of the model rules, such as a wrong row count
    // around an insert.
    QAbstractItemModelTester tableTester{&table, QAbstractItemModelTester::FailureReportingMode::Fatal};
    std::unique_ptr<KV::SimpleMessages> first = std::make_unique<KV::SimpleMessages>(nullptr);
    std::unique_ptr<KV::SimpleMessages> second = std::make_unique<KV::SimpleMessages>(nullptr);
    QAbstractItemModelTester firstTester{first.get(), QAbstractItemModelTester::FailureReportingMode::Fatal};
};

// Reads the display text of a cell. An invalid value also becomes an empty string, so this cannot
// tell a missing cell from a blank one.
QString cell(const QAbstractItemModel& model, int row, int column)
{
    return model.data(model.index(row, column), Qt::DisplayRole).toString();
}

} // namespace

TEST_F(TwoSources, CountsAndRowsFollowRegistrationOrder)
{
    EXPECT_EQ(table.count(Message::Error), 2);
    EXPECT_EQ(table.count(Message::Warning), 1);
    EXPECT_EQ(table.count(Message::Information), 1);
    EXPECT_EQ(table.count(Message::All), 4);
    // A type value outside the known kinds counts as zero instead of reading past the counters.
    EXPECT_EQ(table.count(Message::Type(9)), 0);
    ASSERT_EQ(table.rowCount(), 4);
    EXPECT_EQ(table.columnCount(), 3);

    const KV::Messages* source = nullptr;
    // Rows 0 to 2 belong to the first source, so row 3 is the first message of the second, and the
    // source argument is set to match.
    const Message info = table.messageAt(3, source);
    EXPECT_EQ(source, second.get());
    EXPECT_EQ(info.text, QStringLiteral("i1"));
    EXPECT_EQ(info.type, Message::Information);
    EXPECT_EQ(cell(table, 2, 0), QStringLiteral("e2"));
    // Lines are stored from 0 and shown from 1, so the stored 9 of e2 reads 10.
    EXPECT_EQ(cell(table, 2, 2), QStringLiteral("10"));
    EXPECT_EQ(cell(table, 1, 2), QStringLiteral("1")); // line 0 shows as 1
    EXPECT_EQ(cell(table, 0, 1), QString());           // a source without a file
}

TEST_F(TwoSources, RowsBeyondTheTableGiveTheEmptyMessage)
{
    // One before the first row, the first past the last of four, and one far beyond.
    for (int row : {-1, 4, 100}) {
        // Preset to a real source to show that a failed lookup leaves the argument as it was.
        const KV::Messages* source = second.get();
        const Message message = table.messageAt(row, source);
        EXPECT_EQ(message.type, Message::All) << row;
        EXPECT_TRUE(message.text.isEmpty()) << row;
        EXPECT_EQ(source, second.get()) << row;
    }
    EXPECT_FALSE(table.data(table.index(4, 0), Qt::DisplayRole).isValid());
    EXPECT_FALSE(table.data(table.index(0, 0), Qt::ToolTipRole).isValid());
}

TEST_F(TwoSources, EveryUnbatchedChangeResetsTheTable)
{
    QSignalSpy removed(&table, &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(&table, &QAbstractItemModel::rowsInserted);
    QSignalSpy updated(&table, &KV::MessageList::updated);

    second->add(Message::Warning, QStringLiteral("w2"), 1, 1);

    ASSERT_EQ(removed.size(), 1);
    // The arguments are parent, first row and last row. All four old rows, 0 to 3, go out and the
    // five new ones, ending at 4, come in, even though just one message was added.
    EXPECT_EQ(removed.front().at(1).toInt(), 0);
    EXPECT_EQ(removed.front().at(2).toInt(), 3);
    ASSERT_EQ(inserted.size(), 1);
    EXPECT_EQ(inserted.front().at(2).toInt(), 4);
    EXPECT_EQ(updated.size(), 1);
    EXPECT_EQ(table.count(Message::Warning), 2);
}

TEST_F(TwoSources, BatchedChangesUpdateOnceAtTheOutermostEnd)
{
    QSignalSpy updated(&table, &KV::MessageList::updated);
    // Two begins need two ends: the first end lowers the depth to one and must stay silent, the
    // second brings it to zero and updates.
    first->beginChange();
    first->beginChange();
    first->add(Message::Warning, QStringLiteral("a"), 0, 0);
    first->clear();
    first->add(Message::Error, QStringLiteral("b"), 0, 0);
    first->endChange();
    EXPECT_EQ(updated.size(), 0);
    EXPECT_EQ(table.rowCount(), 4); // still the counts of the last update
    first->endChange();
    EXPECT_EQ(updated.size(), 1);
    // The clear drops the three original messages and "a", which leaves "b" from the first source
    // and i1 from the second.
    EXPECT_EQ(table.rowCount(), 2);

    // An unmatched end changes nothing and does not stop later updates.
    first->endChange();
    EXPECT_EQ(updated.size(), 1);
    // Had the extra end pushed the depth below zero, this unbatched add might not have reached the
    // table.
    first->add(Message::Error, QStringLiteral("c"), 0, 0);
    EXPECT_EQ(updated.size(), 2);
}

TEST_F(TwoSources, ClearingAnEmptySourceLeavesTheTableUntouched)
{
    KV::SimpleMessages empty(nullptr);
    // Registered before the spy on the table is made, so the update count covers the clear alone.
    table.registerMessages(&empty);
    QSignalSpy updated(&table, &KV::MessageList::updated);
    QSignalSpy sourceRemoved(&empty, &QAbstractItemModel::rowsRemoved);
    // There are no rows to remove, and announcing a removal of none would give a last row before
    // the first.
    empty.clear();
    EXPECT_EQ(updated.size(), 0);
    EXPECT_EQ(sourceRemoved.size(), 0);

    QSignalSpy firstRemoved(first.get(), &QAbstractItemModel::rowsRemoved);
    first->clear();
    EXPECT_EQ(updated.size(), 1);
    ASSERT_EQ(firstRemoved.size(), 1);
    // Three messages occupied rows 0 to 2, so the last removed row is 2.
    EXPECT_EQ(firstRemoved.front().at(2).toInt(), 2);
    EXPECT_EQ(first->count(Message::Error), 0);
    EXPECT_EQ(table.rowCount(), 1);
}

TEST_F(TwoSources, DestroyingARegisteredSourceRemovesItsRows)
{
    QSignalSpy updated(&table, &KV::MessageList::updated);
    // Destruction has to unregister the source, since the table would otherwise keep a pointer to
    // freed memory.
    first.reset();
    EXPECT_EQ(updated.size(), 1);
    ASSERT_EQ(table.rowCount(), 1);
    // i1 moves up from row 3 to row 0.
    EXPECT_EQ(cell(table, 0, 0), QStringLiteral("i1"));
}

TEST_F(TwoSources, UnregisteringAndRegisteringAgain)
{
    table.unregisterMessages(first.get());
    // Unregistering clears the link on both sides, in the source as well as in the table.
    EXPECT_EQ(first->table(), nullptr);
    EXPECT_EQ(table.rowCount(), 1);
    table.unregisterMessages(first.get()); // not registered: nothing
    table.unregisterMessages(nullptr);
    EXPECT_EQ(table.rowCount(), 1);

    // Registering twice counts the source once.
    table.registerMessages(second.get());
    EXPECT_EQ(table.rowCount(), 1);

    // A source moves between tables instead of being in two.
    KV::MessageList other(nullptr);
    // Registering with another table first takes the source out of its current one: the old table
    // drops from one row to none, and the new one gains that row.
    other.registerMessages(second.get());
    EXPECT_EQ(second->table(), &other);
    EXPECT_EQ(table.rowCount(), 0);
    EXPECT_EQ(other.rowCount(), 1);
}

TEST_F(TwoSources, SourcesOutliveTheirTable)
{
    auto own = std::make_unique<KV::MessageList>(nullptr);
    // This also moves the source away from the fixture's table.
    own->registerMessages(first.get());
    own.reset();
    // The table's destructor must reset the link, or the add below would notify a destroyed
    // object.
    EXPECT_EQ(first->table(), nullptr);
    first->add(Message::Error, QStringLiteral("after"), 0, 0); // reaches no table
}

TEST(SimpleMessages, LookupsByType)
{
    KV::SimpleMessages messages(nullptr);
    messages.add(Message::Warning, QStringLiteral("w1"), 3, 4);
    messages.add(Message::Error, QStringLiteral("e1"), 5, 6);
    messages.add(Message::Warning, QStringLiteral("w2"), 7, 8);

    EXPECT_EQ(messages.count(Message::All), 3);
    EXPECT_EQ(messages.count(Message::Warning), 2);
    EXPECT_EQ(messages.count(Message::Information), 0);
    // The position counts within the given type: warning 1 is w2, the third message stored,
    // whereas position 1 among all messages is e1.
    const Message second = messages.at(1, Message::Warning);
    EXPECT_EQ(second.text, QStringLiteral("w2"));
    // The source returns the line as it was added; the shift by one belongs to the table's
    // display.
    EXPECT_EQ(second.line, 7u);
    EXPECT_EQ(second.column, 8u);
    EXPECT_EQ(messages.at(1, Message::All).text, QStringLiteral("e1"));

    // With two warnings stored, position 5 is missing. The type All marks the empty result, which
    // no stored message can have.
    const Message missing = messages.at(5, Message::Warning);
    EXPECT_EQ(missing.type, Message::All);
    EXPECT_TRUE(missing.text.isEmpty());
    EXPECT_EQ(messages.at(3, Message::All).type, Message::All);
    EXPECT_EQ(messages.at(0, Message::Type(7)).type, Message::All);
    EXPECT_EQ(messages.count(Message::Type(7)), 0);
}

TEST(SimpleMessages, RejectsMessagesOfNoKind)
{
    KV::SimpleMessages messages(nullptr);
    QSignalSpy inserted(&messages, &QAbstractItemModel::rowsInserted);
    // All serves as a filter and as the mark of an empty message, so storing it would make a real
    // message look like a missing one.
    EXPECT_FALSE(messages.add(Message::All, QStringLiteral("x"), 0, 0));
    EXPECT_FALSE(messages.add(Message::Type(-1), QStringLiteral("x"), 0, 0));
    EXPECT_EQ(messages.count(Message::All), 0);
    // A rejected message must not announce a row that was never added.
    EXPECT_EQ(inserted.size(), 0);
}

TEST(SimpleMessages, RowsShowTextAndTypeIcon)
{
    KV::SimpleMessages messages(nullptr);
    messages.add(Message::Warning, QStringLiteral("careful"), 0, 0);
    EXPECT_EQ(messages.rowCount(), 1);
    EXPECT_EQ(cell(messages, 0, 0), QStringLiteral("careful"));
    // Row 1 does not exist in a one-row model, so index() returns an invalid index and data() an
    // invalid value.
    EXPECT_FALSE(messages.data(messages.index(1, 0), Qt::DisplayRole).isValid());
    EXPECT_FALSE(messages.data(messages.index(0, 0), Qt::EditRole).isValid());

    // Without an interface: the library's own image.
    const QIcon own = messages.data(messages.index(0, 0), Qt::DecorationRole).value<QIcon>();
    // QIcon has no equality operator, so both icons are rendered at the same size and their pixels
    // compared.
    EXPECT_EQ(own.pixmap(16, 16).toImage(),
              QIcon(QStringLiteral(":/kvl_icons/icons/warn.png")).pixmap(16, 16).toImage());
}

TEST(Messages, TypeIconsComeFromTheInterfaceWhenThereIsOne)
{
    // Declared first so that it outlives the source and the table that ask it for icons.
    PublishedInterface ui;
    KV::SimpleMessages messages(nullptr);
    messages.add(Message::Error, QStringLiteral("e"), 0, 0);
    messages.add(Message::Warning, QStringLiteral("w"), 0, 0);
    messages.add(Message::Information, QStringLiteral("i"), 0, 0);
    KV::MessageList table(nullptr);
    table.registerMessages(&messages);

    // The returned icons are dropped; the calls are made for the names the interface records.
    for (int row = 0; row < 3; ++row)
        messages.data(messages.index(row, 0), Qt::DecorationRole);
    // The interface is asked for "warning", while the library's own image for that type is called
    // "warn".
    EXPECT_EQ(ui.iconNames, (QStringList{QStringLiteral("error"), QStringLiteral("warning"),
                                         QStringLiteral("information")}));

    // Drops the three names recorded so far, so that the next check sees just the table's request.
    ui.iconNames.clear();
    table.data(table.index(1, 0), Qt::DecorationRole);
    EXPECT_EQ(ui.iconNames, QStringList{QStringLiteral("warning")});
    // Other columns get an empty icon.
    EXPECT_TRUE(table.data(table.index(1, 2), Qt::DecorationRole).value<QIcon>().isNull());
}

namespace {

// A file that names itself with a folder.
class NamedFile : public KV::ProjectFile
{
public:
    QString fileName() const override { return QStringLiteral("chars/kfm/kfm.cns"); }
    bool isEmpty() const override { return true; }
    QList<SearchResult> search(const KV::RegExp&, unsigned) const override { return {}; }
    void replace(const QList<SearchResult>&, const QString&) override {}
    // Does nothing because the test keeps the file on the stack.
    void deleteThis() override {}
    KV::Messages* fileMessages() const override { return nullptr; }
};

} // namespace

TEST(MessageList, ColumnOneShowsTheFileNameWithoutItsFolder)
{
    NamedFile file;
    // The source refers to this file, so the file is declared first and outlives it.
    KV::SimpleMessages messages(&file);
    messages.add(Message::Error, QStringLiteral("bad"), 0, 0);
    KV::MessageList table(nullptr);
    table.registerMessages(&messages);
    // Everything up to the last slash of "chars/kfm/kfm.cns" is cut off.
    EXPECT_EQ(cell(table, 0, 1), QStringLiteral("kfm.cns"));
}
