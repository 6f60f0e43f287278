/*
 * Checks which identifiers AddedSoundIdentifiers gives to files being added to a sound list, and
 * what it asks on the way. run() builds a fresh list from a case, feeds the file names through one
 * AddedSoundIdentifiers object and records the results together with the questions its two
 * callbacks receive. The tests compare that record with the expected values. The static detect(),
 * which reads a group and number out of a file name, is also tested directly, without a list.
 */
#include "media/msounds.h"
#include "soundeditor/addedsoundidentifiers.h"

#include "kv/core/progressivedeleter.h"

#include <QList>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

using Answer = AddedSoundIdentifiers::Answer;
using Id = std::optional<KV::SubItem>;

// Deletes the list first and only then calls deleteAll(), so that anything the destructor hands to
// ProgressiveDeleter is gone before the next case builds its own list.
struct SoundsDeleter
{
    void operator()(MSounds* sounds) const
    {
        delete sounds;
        KV::ProgressiveDeleter::deleteAll();
    }
};

struct Case
{
    const char* name;
    // The fields are group, first number and step: {5, 10, true} gives 5,10 then 5,11, while false
    // in the last place steps by 10. With a group of -1 the identifier is read from the file name.
    AddSomInfo info;
    QList<KV::SubItem> archive;
    QStringList files;
    QList<std::optional<int>> groupAnswers; // one per group question; nothing cancels
    QList<Answer> conflictAnswers;          // one per conflict question
    QList<Id> expected;
    int conflictQuestions;
};

// What the user is asked, and the identifiers handed out, for one case.
struct Asked
{
    QList<Id> ids;
    QStringList groupQuestions;
    QList<KV::SubItem> conflictQuestions;
};

Asked run(const Case& c)
{
    std::unique_ptr<MSounds, SoundsDeleter> sounds(new MSounds(10));
    KV::SoundSample sample;
    // Inserting at count() appends. The samples stay empty, as only the identifiers matter here.
    for (const KV::SubItem& id : c.archive)
        sounds->insert(sounds->count(), id, sample);
    Asked out;
    QList<std::optional<int>> groups = c.groupAnswers;
    QList<Answer> conflicts = c.conflictAnswers;
    AddedSoundIdentifiers identifiers(
        *sounds, c.info,
        [&](const QString& file) {
            out.groupQuestions << file;
            // Running out of answers counts as a cancel here and as No in the conflict callback.
            // The question is recorded before that, so the size checks still catch an unexpected
            // one.
            return groups.isEmpty() ? std::nullopt : groups.takeFirst();
        },
        [&](int group, int number) {
            out.conflictQuestions << KV::SubItem{group, number};
            return conflicts.isEmpty() ? AddedSoundIdentifiers::No : conflicts.takeFirst();
        });
    // A single object must see the files in order, because the running number and the "to all"
    // answers carry over from one file to the next.
    for (const QString& file : c.files)
        out.ids << identifiers.next(file);
    return out;
}

const AddSomInfo detect{-1, 0, true};
const Id discarded = std::nullopt;

KV::SubItem id(int group, int number)
{
    return {group, number};
}

} // namespace

TEST(AddedSoundIdentifiers, IdentifiersAndConflictAnswers)
{
    using A = AddedSoundIdentifiers;
    const QStringList three{QStringLiteral("a.wav"), QStringLiteral("b.flac"), QStringLiteral("c.ogg")};
    // With 5,10 and 5,11 taken, Yes goes on to 12 in steps of 1, but to 20 in steps of 10. A
    // conflict needs the whole identifier to match: 4,10 in the list does not disturb 5,10. A
    // cancelled file uses up no number, so after 2,7 the answered group 9 gets 9,8.
    const Case cases[] = {
        {"group 5 from 10, step 1", {5, 10, true}, {id(4, 10)}, three, {}, {}, {id(5, 10), id(5, 11), id(5, 12)}, 0},
        {"step 10 from 0", {2, 0, false}, {}, three, {}, {}, {id(2, 0), id(2, 10), id(2, 20)}, 0},
        {"detected names",
         detect,
         {},
         {QStringLiteral("/x/snd_12_7.wav"), QStringLiteral("1-3.wav"), QStringLiteral("x_1-0.flac"),
          QStringLiteral("walk_12_7.ogg"), QStringLiteral("4,5.wav")},
         {},
         {},
         {id(12, 7), id(1, 3), id(1, 0), id(12, 7), id(4, 5)},
         0},
        // "123.wav" holds no separator: it is asked for, keeping the running number.
        {"no separator asks",
         detect,
         {},
         {QStringLiteral("walk_2_7.wav"), QStringLiteral("123.wav")},
         {3},
         {},
         {id(2, 7), id(3, 8)},
         0},
        {"cancelled group question discards",
         detect,
         {},
         {QStringLiteral("walk_2_7.wav"), QStringLiteral("intro.wav"), QStringLiteral("outro.wav")},
         {std::nullopt, 9},
         {},
         {id(2, 7), discarded, id(9, 8)},
         0},
        {"yes moves past every taken number", {5, 10, true}, {id(5, 10), id(5, 11)}, {QStringLiteral("a.wav")}, {}, {A::Yes}, {id(5, 12)}, 1},
        {"yes with step 10", {5, 10, false}, {id(5, 10), id(5, 11)}, {QStringLiteral("a.wav")}, {}, {A::Yes}, {id(5, 20)}, 1},
        {"yes asks again",
         {5, 0, true},
         {id(5, 0), id(5, 2)},
         {QStringLiteral("a.wav"), QStringLiteral("b.wav")},
         {},
         {A::Yes, A::Yes},
         {id(5, 1), id(5, 3)},
         2},
        {"yes to all asks once",
         {5, 0, true},
         {id(5, 0), id(5, 2)},
         {QStringLiteral("a.wav"), QStringLiteral("b.wav")},
         {},
         {A::YesToAll},
         {id(5, 1), id(5, 3)},
         1},
        {"no keeps the number", {5, 0, true}, {id(5, 0)}, {QStringLiteral("a.wav")}, {}, {A::No}, {id(5, 0)}, 1},
        {"no to all keeps later numbers unasked",
         {5, 0, true},
         {id(5, 0), id(5, 1), id(5, 2)},
         three,
         {},
         {A::NoToAll},
         {id(5, 0), id(5, 1), id(5, 2)},
         1},
        // The third file takes the number the discarded second would have had.
        {"discard skips one file",
         {5, 0, true},
         {id(5, 1)},
         three,
         {},
         {A::Discard, A::No},
         {id(5, 0), discarded, id(5, 1)},
         2},
        {"same detected identifier twice is no conflict",
         detect,
         {},
         {QStringLiteral("a_3_4.wav"), QStringLiteral("b_3_4.wav")},
         {},
         {},
         {id(3, 4), id(3, 4)},
         0},
        // Numbers that do not fit 32 bits are no identifier: the group is asked for.
        {"too long numbers ask",
         detect,
         {},
         {QStringLiteral("x_99999999999_1.wav")},
         {6},
         {},
         {id(6, 0)},
         0},
    };
    for (const Case& c : cases) {
        const Asked result = run(c);
        // The sizes must match before at(i) is used below. A failed ASSERT leaves the test, so the
        // later cases do not run.
        ASSERT_EQ(result.ids.size(), c.expected.size()) << c.name;
        for (int i = 0; i < c.expected.size(); ++i) {
            ASSERT_EQ(result.ids.at(i).has_value(), c.expected.at(i).has_value()) << c.name << " #" << i;
            if (c.expected.at(i)) {
                EXPECT_EQ(result.ids.at(i)->group, c.expected.at(i)->group) << c.name << " #" << i;
                EXPECT_EQ(result.ids.at(i)->number, c.expected.at(i)->number) << c.name << " #" << i;
            }
        }
        EXPECT_EQ(result.conflictQuestions.size(), c.conflictQuestions) << c.name;
        // A case lists exactly as many group answers as it expects questions, so the answers
        // double as the expected count.
        EXPECT_EQ(result.groupQuestions.size(), c.groupAnswers.size()) << c.name;
    }
}

// The group question names the file without its folder; the conflict question the
// taken group and number.
TEST(AddedSoundIdentifiers, QuestionsNameTheFileAndTheTakenIdentifier)
{
    const Case c{"", detect, {id(7, 3)}, {QStringLiteral("/some/folder/intro.wav")}, {7}, {}, {}, 0};
    // The copy keeps the list holding 7,3 but fixes the group to 7 and starts at 3, which
    // collides. The first case escapes this, because there the answered group 7 is paired with 0.
    Case taken = c;
    taken.info = {7, 3, true};
    taken.files = QStringList{QStringLiteral("a.wav")};
    const Asked asked = run(c);
    EXPECT_EQ(asked.groupQuestions, QStringList{QStringLiteral("intro.wav")});
    const Asked conflict = run(taken);
    ASSERT_EQ(conflict.conflictQuestions.size(), 1);
    EXPECT_EQ(conflict.conflictQuestions.first(), id(7, 3));
}

TEST(AddedSoundIdentifiers, DetectionTakesTheFirstPairOfTheFileName)
{
    struct Name
    {
        const char* file;
        bool found;
        KV::SubItem id;
    };
    // A space or a dot does not separate a pair, and digits in a folder name do not count.
    // "x_1-0_5" yields 1,0 and not 0,5, and leading zeros do not make a number octal: "007_010" is
    // 7,10.
    const Name names[] = {
        {"snd_12_7.wav", true, {12, 7}}, {"1-3.wav", true, {1, 3}},     {"9,8.wav", true, {9, 8}},
        {"123.wav", false, {}},          {"a1.b2.wav", false, {}},      {"1 2.wav", false, {}},
        {"x_1-0_5.wav", true, {1, 0}},   {"/dir_1_2/x.wav", false, {}}, {"007_010.wav", true, {7, 10}},
    };
    for (const Name& n : names) {
        // The start value matches no entry of the table, so a detect() that returns true without
        // writing the identifier fails the comparison.
        KV::SubItem read{-9, -9};
        EXPECT_EQ(AddedSoundIdentifiers::detect(QLatin1String(n.file), read), n.found) << n.file;
        if (n.found) {
            EXPECT_EQ(read, n.id) << n.file;
        }
    }
}
