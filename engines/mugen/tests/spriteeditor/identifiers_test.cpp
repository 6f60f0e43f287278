/*
 * Checks how files being added get their (group, index) identifiers and their axis. The helper
 * identify runs AddedSpriteIdentifiers with two callbacks in place of the user's questions: they
 * log what is asked and hand out scripted answers, so a test can compare both the entries and the
 * questions. The helper ids then reduces the entries to plain pairs. Most tests go through this
 * path; the anchor and header tests also call static functions directly, the latter on real files
 * in a temporary directory.
 */
#include "spriteeditor/addedspriteidentifiers.h"
#include "spriteeditor/spritesfixture.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace SpriteEditorTest;
using Answer = AddedIdentifiers::Answer;

namespace {

struct Entry
{
    int group, index;
    QPoint axis;
};

// The entries made for `files` with the dialog's answers; `groups` answers the group
// prompts in order (nothing: cancelled), `conflicts` the conflict questions.
struct Identified
{
    QList<QVariant> entries;
    QStringList groupPrompts;
    QList<QPair<int, int>> conflictsAsked;
};

// Without `images`, each file gets a default ImageInfo, so only tests about the axis need to pass
// sizes. The answer lists are taken by value, since the callbacks consume them with takeFirst.
Identified identify(const MSprites& sprites, const AddSprInfo& info, const QStringList& files,
             QList<std::optional<int>> groups = {}, QList<Answer> conflicts = {},
             const QVector<KV::ImageInfo>& images = {})
{
    Identified run;
    AddedSpriteIdentifiers identifiers(
        sprites, info,
        [&](const QString& name) {
            // The name is logged before the answer is chosen, so a cancelled prompt is recorded
            // too.
            run.groupPrompts << name;
            return groups.isEmpty() ? std::optional<int>() : groups.takeFirst();
        },
        [&](int group, int number) {
            run.conflictsAsked << qMakePair(group, number);
            // Once the scripted answers run out, the answer is No, which keeps the conflicting
            // identifier; a question too many shows up in conflictsAsked.
            return conflicts.isEmpty() ? AddedIdentifiers::No : conflicts.takeFirst();
        });
    run.entries = identifiers.entries(files, images.isEmpty() ? QVector<KV::ImageInfo>(files.size()) : images);
    return run;
}

// Group -1 makes the identifiers come from the file names. With `oneInc` the index rises by 1 per
// file, without it by 10.
AddSprInfo dialog(int group, int index, bool oneInc = true)
{
    AddSprInfo info;
    info.group = group;
    info.index = index;
    info.oneInc = oneInc;
    return info;
}

// The entries as (group, index) pairs; a discarded file is (-1, -1).
QList<QPair<int, int>> ids(const QList<QVariant>& entries)
{
    QList<QPair<int, int>> out;
    for (const QVariant& entry : entries) {
        if (!entry.isValid()) {
            // Discarded files keep their place in the list, so the result still lines up with the
            // file list.
            out << qMakePair(-1, -1);
            continue;
        }
        const auto p = entry.value<MSprite::Properties>();
        out << qMakePair(p.group, p.index);
    }
    return out;
}

using Ids = QList<QPair<int, int>>;

} // namespace

TEST(AddedSpriteIdentifiers, GroupIndexAndStep)
{
    MSprites sprites(10);
    const QStringList three{"a.png", "b.png", "c.png"};
    EXPECT_EQ(ids(identify(sprites, dialog(5, 10), three).entries), (Ids{{5, 10}, {5, 11}, {5, 12}}));
    EXPECT_EQ(ids(identify(sprites, dialog(5, 10, false), three).entries), (Ids{{5, 10}, {5, 20}, {5, 30}}));
}

TEST(AddedSpriteIdentifiers, DetectionFromFileNames)
{
    MSprites sprites(10);
    struct Case
    {
        const char* file;
        int group, index;
    };
    // The pair may be split by an underscore, a hyphen or a comma, and text before it is ignored:
    // "frame.5,2.bmp" gives group 5, index 2.
    const Case cases[] = {{"/x/walk_12_7.png", 12, 7}, {"1-3.pcx", 1, 3}, {"frame.5,2.bmp", 5, 2}};
    for (const Case& c : cases) {
        const Identified run = identify(sprites, dialog(-1, 0), {QString::fromLatin1(c.file)});
        EXPECT_EQ(ids(run.entries), (Ids{{c.group, c.index}})) << c.file;
        EXPECT_TRUE(run.groupPrompts.isEmpty()) << c.file;
    }
}

TEST(AddedSpriteIdentifiers, NameWithoutPairPromptsForTheGroup)
{
    MSprites sprites(10);
    // "123" holds no separator: no pair, so its group is asked for.
    Identified run = identify(sprites, dialog(-1, 0), {"a_1_7.png", "123.png"}, {3});
    // The index for "123.png" is 8, one past the detected 7, and not the dialog's 0: a detected
    // pair moves the running index.
    EXPECT_EQ(ids(run.entries), (Ids{{1, 7}, {3, 8}}));
    EXPECT_EQ(run.groupPrompts, QStringList{"123.png"});
    // A cancelled prompt discards the file and keeps the running index.
    run = identify(sprites, dialog(-1, 0), {"a_1_7.png", "intro.png", "b.png"}, {std::nullopt, 4});
    // "intro.png" uses up no index, so "b.png" gets 8 and not 9.
    EXPECT_EQ(ids(run.entries), (Ids{{1, 7}, {-1, -1}, {4, 8}}));
}

TEST(AddedSpriteIdentifiers, ConflictAnswers)
{
    MSprites sprites(10);
    // Indices 10, 11 and 20 are taken in group 5. Answering Yes from 10 therefore passes 11 and
    // ends at 12 with step 1, and passes 20 and ends at 30 with step 10.
    addSprite(sprites, 5, 10, {}, QImage());
    addSprite(sprites, 5, 11, {}, QImage());
    addSprite(sprites, 5, 20, {}, QImage());
    struct Case
    {
        const char* name;
        AddSprInfo info;
        QStringList files;
        QList<Answer> answers;
        Ids expected;
        int questions;
    };
    const QStringList one{"a.png"};
    const QStringList three{"a.png", "b.png", "c.png"};
    // In the last case 9 is free and raises no question. The second file meets 10 and is
    // discarded, which leaves the index at 10, so the third file meets the same conflict and keeps
    // 10 on No: two questions.
    const Case cases[] = {
        {"yes, step 1", dialog(5, 10), one, {AddedIdentifiers::Yes}, {{5, 12}}, 1},
        {"yes, step 10", dialog(5, 10, false), one, {AddedIdentifiers::Yes}, {{5, 30}}, 1},
        {"no keeps it", dialog(5, 10), one, {AddedIdentifiers::No}, {{5, 10}}, 1},
        {"yes to all asks once", dialog(-1, 0), {"x_5_10.png", "x_5_20.png"}, {AddedIdentifiers::YesToAll},
         {{5, 12}, {5, 21}}, 1},
        {"no to all asks once", dialog(5, 10), {"a.png", "b.png"}, {AddedIdentifiers::NoToAll},
         {{5, 10}, {5, 11}}, 1},
        {"discard the second", dialog(5, 9), three, {AddedIdentifiers::Discard, AddedIdentifiers::No},
         {{5, 9}, {-1, -1}, {5, 10}}, 2},
    };
    for (const Case& c : cases) {
        const Identified run = identify(sprites, c.info, c.files, {}, c.answers);
        EXPECT_EQ(ids(run.entries), c.expected) << c.name;
        EXPECT_EQ(run.conflictsAsked.size(), c.questions) << c.name;
    }
}

TEST(AddedSpriteIdentifiers, AnchorsPlaceTheAxis)
{
    KV::ImageInfo image;
    image.width = 101;
    image.height = 60;
    const QPoint dialogAxis(12, -4);
    // Anchor 0 takes the dialog's axis. Anchors 1 to 9 run left to right, then top to bottom, over
    // the edges and middles of the image; the middle of width 101 is 50 by integer division.
    const QPoint expected[10] = {{12, -4}, {0, 0},  {50, 0},  {101, 0}, {0, 30},
                                 {50, 30}, {101, 30}, {0, 60}, {50, 60}, {101, 60}};
    for (std::uint8_t anchor = 0; anchor < 10; ++anchor)
        EXPECT_EQ(AddedSpriteIdentifiers::anchorAxis(anchor, dialogAxis, image), expected[anchor]) << int(anchor);
    MSprites sprites(10);
    AddSprInfo info = dialog(0, 0);
    // The same rule has to reach the finished entry: anchor 8 is the middle of the bottom edge,
    // (50, 60).
    info.anchor = 8;
    const Identified run = identify(sprites, info, {"a.png"}, {}, {}, {image});
    ASSERT_EQ(run.entries.size(), 1);
    const auto p = run.entries.at(0).value<MSprite::Properties>();
    EXPECT_EQ(QPoint(p.x, p.y), QPoint(50, 60));
}

TEST(AddedSpriteIdentifiers, HeadersAreReadOnThePoolAndUnreadableFilesGiveZero)
{
    QTemporaryDir dir;
    const QString png = dir.filePath("a.png");
    ASSERT_TRUE(QImage(101, 60, QImage::Format_ARGB32).save(png));
    const QString junk = dir.filePath("b.png");
    QFile file(junk);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not an image");
    // The name ends in .png but the content is text, so the failure comes from the content and not
    // from a missing file.
    file.close();
    const QVector<KV::ImageInfo> infos =
        AddedSpriteIdentifiers::readHeaders({png, junk, dir.filePath("missing.bmp")});
    // One result per path, in the order given, so a failed file does not shift the sizes of the
    // others.
    ASSERT_EQ(infos.size(), 3);
    EXPECT_EQ(infos[0].width, 101);
    EXPECT_EQ(infos[0].height, 60);
    for (int i = 1; i < 3; ++i) {
        EXPECT_EQ(infos[i].width, 0) << i;
        EXPECT_EQ(infos[i].height, 0) << i;
    }
}
