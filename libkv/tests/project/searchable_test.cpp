/*
 * Checks how a searchable list walks its items: where a search starts, which way it goes, when it
 * stops, and how replace writes captured text back. List supplies the rows and logs the indexes
 * asked of itemAt, so the parameterised test compares the walk itself as well as the hits. The
 * second test covers an empty list, captures, and the bracketing of replacements by beginChange
 * and endChange.
 */
#include "project/testproject.h"

#include "kv/models/propertyitem.h"
#include "kv/core/regexp.h"
#include "kv/project/searchableprojectfile.h"

#include <gtest/gtest.h>

namespace {

class Item : public KV::PropertyItem
{
public:
    explicit Item(const QString& id) : identifier(id) {}
    QString identifier;
    QStringList propertyNames() const override { return {QStringLiteral("Identifier")}; }
    QVariant property(const QString&) const override { return identifier; }
    void setProperty(const QString&, const QVariant& value) override { identifier = value.toString(); }
};

class List : public KV::SearchableProjectFile
{
public:
    explicit List(const QStringList& ids, int selection) : m_selected(selection)
    {
        for (const QString& id : ids)
            items.append(Item(id));
    }
    QList<Item> items;
    mutable QList<int> visited;
    int begins = 0, ends = 0;

    bool isEmpty() const override { return items.isEmpty(); }
    // Deletes the object itself, so the tests create lists with new and end with release() instead
    // of keeping them on the stack.
    void deleteThis() override { delete this; }
    KV::Messages* fileMessages() const override { return nullptr; }
    void beginChange() override { ++begins; }
    void endChange() override { ++ends; }
    unsigned count() const override { return unsigned(items.size()); }
    int selected() const override { return m_selected; }
    KV::PropertyItem* itemAt(int index) const override
    {
        // Logged before the range check, so a probe outside the list would show up in the compared
        // walk too.
        visited.append(index);
        return index >= 0 && index < items.size() ? const_cast<Item*>(&items[index]) : nullptr;
    }

private:
    int m_selected;
};

struct SearchCase
{
    const char* pattern;
    unsigned flags;
    int selected;
    QList<int> hits;
    QList<int> visited;
};

} // namespace

class SearchableSearch : public ::testing::TestWithParam<SearchCase> {};

TEST_P(SearchableSearch, FindsAndVisitsInOrder)
{
    const SearchCase& c = GetParam();
    List* list = new List({"stand", "walk", "jump", "walk back"}, c.selected);
    const auto results = list->search(KV::RegExp(QLatin1String(c.pattern)), c.flags);
    QList<int> hits;
    for (const auto& r : results)
        hits.append(int(r.line));
    EXPECT_EQ(hits, c.hits);
    EXPECT_EQ(list->visited, c.visited);
    list->release();
}

// By these rows, 0 starts below the selection and stops at the first hit, 1 goes upwards, 2 wraps
// round, 4 ignores the selection and starts at the first row (the last when going up), and 8
// collects all hits. With flags 2 and row 1 selected, "stand" is sought at 2, 3 and then 0, where
// it matches.
INSTANTIATE_TEST_SUITE_P(Flags, SearchableSearch, ::testing::Values(
    SearchCase{"walk", 0, 0, {1}, {1}},
    SearchCase{"walk", 0, 1, {3}, {2, 3}},
    SearchCase{"stand", 0, 1, {}, {2, 3}},
    SearchCase{"stand", 2, 1, {0}, {2, 3, 0}},
    SearchCase{"none", 2, 3, {}, {0, 1, 2, 3}},     // wrap from the last: each item once more
    SearchCase{"walk", 4, 3, {1}, {0, 1}},
    SearchCase{"walk", 1, 3, {1}, {2, 1}},
    SearchCase{"walk", 1 | 4, 0, {3}, {3}},
    SearchCase{"back", 1 | 2, 0, {3}, {3}},
    SearchCase{"walk", 8, 2, {1, 3}, {0, 1, 2, 3}}));

TEST(Searchable, EmptyListAndCaptures)
{
    List* empty = new List({}, 0);
    EXPECT_TRUE(empty->search(KV::RegExp(QStringLiteral("x")), 8).isEmpty());
    empty->release();

    List* list = new List({"walk back", "jump up", "run"}, 0);
    const auto all = list->search(KV::RegExp(QStringLiteral("(\\w+) (\\w+)")), 8);
    // "run" has no second word, so only the first two rows match.
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all.at(1).captures, (QStringList{"jump", "up"}));
    EXPECT_EQ(all.at(1).length, 7);
    list->replace(all.mid(0, 1), QStringLiteral("%2-%1"));
    // A single result is replaced without a change bracket.
    EXPECT_EQ(list->begins, 0);
    EXPECT_EQ(list->items.at(0).identifier, QStringLiteral("back-walk"));
    KV::ProjectFile::SearchResult outside;
    outside.line = 9;
    list->replace(all + QList<KV::ProjectFile::SearchResult>{outside}, QStringLiteral("%1"));
    EXPECT_EQ(list->begins, 1);
    EXPECT_EQ(list->ends, 1);
    EXPECT_EQ(list->items.at(1).identifier, QStringLiteral("jump"));
    list->release();
}

