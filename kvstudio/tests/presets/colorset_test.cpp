/*
 * Checks KVS::ColorManager on small colour set files: what load() accepts from the XML, what
 * save() writes, which sets are listed and how roles appear as table rows. A set's name is its
 * file name without the final .xml, inside the folder given to the constructor. The manager's
 * state is its current name and its table of entries, and several tests show that these two can
 * change separately. The last test reads the staged sets instead of temporary ones.
 */
#include "managers/colormanager.h"

#include "support/kvtest.h"
#include "support/messageboxcloser.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class ColorSets : public ::testing::Test
{
protected:
    // Ends with a slash because file names are appended directly, here and in the paths of saved
    // sets.
    QString folder() const { return sets.path() + QLatin1Char('/'); }

    void write(const QString& name, const QByteArray& content)
    {
        QFile file(folder() + name);
        // Truncates an existing file, so writing a name twice replaces the set on disk.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    QTemporaryDir sets;
};

TEST_F(ColorSets, ReadsValuesAndFlagsSkippingMalformedValues)
{
    write(QStringLiteral("Test.xml"),
          "<?xml version=\"1.0\"?><colors>"
          "<color name=\"keyword\" value=\"255,128,0\" bold=\"true\" italic=\"true\"/>"
          "<group><color name=\"number\" value=\"0,0,0\" bold=\"True\"/></group>"
          "<color name=\"string\" value=\"1, 2, 3\"/>"
          "<color name=\"comment\" value=\"1,2\"/>"
          "<color name=\"const\" value=\"300,0,0\"/>"
          "<colour name=\"function\" value=\"9,9,9\"/>"
          "<color name=\"keyword\" value=\"10,20,30\" bold=\"true\"/>"
          "</colors>");
    KVS::ColorManager manager(folder());
    ASSERT_TRUE(manager.load(QStringLiteral("Test"), false));
    EXPECT_EQ(manager.currentName(), QStringLiteral("Test"));

    // The later keyword element replaces the earlier one as a whole: italic is false because the
    // second element lacks it, not carried over from the first.
    const KVS::ColorManager::Color keyword = manager.entry(QStringLiteral("keyword"));
    EXPECT_EQ(keyword.color, QColor(10, 20, 30));
    EXPECT_TRUE(keyword.bold);
    EXPECT_FALSE(keyword.italic);

    // Colour elements count inside a group too. A flag is set only by the exact text "true", so
    // "True" leaves bold off.
    const KVS::ColorManager::Color number = manager.entry(QStringLiteral("number"));
    EXPECT_EQ(number.color, QColor(Qt::black));
    EXPECT_FALSE(number.bold);

    // Three ways to get no entry: spaces after the commas, two components instead of three, and an
    // element with another name.
    EXPECT_FALSE(manager.colors().contains(QStringLiteral("string")));
    EXPECT_FALSE(manager.colors().contains(QStringLiteral("comment")));
    EXPECT_FALSE(manager.colors().contains(QStringLiteral("function")));
    // Here an entry does exist: 300 exceeds 255 and makes the colour invalid, while an absent role
    // would read as valid black. Being present in the table therefore does not promise a usable
    // colour.
    EXPECT_FALSE(manager.entry(QStringLiteral("const")).color.isValid());

    // A role without an entry reads as black with no flags, so telling it from real black takes
    // colors().contains().
    const KVS::ColorManager::Color absent = manager.entry(QStringLiteral("paren"));
    EXPECT_EQ(absent.color, QColor(Qt::black));
    EXPECT_FALSE(absent.bold || absent.italic);
}

TEST_F(ColorSets, TheCurrentSetIsReadAgainOnlyWhenForced)
{
    write(QStringLiteral("Test.xml"), "<colors><color name=\"line\" value=\"1,1,1\"/></colors>");
    KVS::ColorManager manager(folder());
    ASSERT_TRUE(manager.load(QStringLiteral("Test"), false));
    write(QStringLiteral("Test.xml"), "<colors><color name=\"line\" value=\"2,2,2\"/></colors>");
    // False here means that nothing was read, not that something failed: the set is already
    // current, and the changed file goes unnoticed.
    EXPECT_FALSE(manager.load(QStringLiteral("Test"), false));
    EXPECT_EQ(manager.entry(QStringLiteral("line")).color, QColor(1, 1, 1));
    EXPECT_TRUE(manager.load(QStringLiteral("Test"), true));
    EXPECT_EQ(manager.entry(QStringLiteral("line")).color, QColor(2, 2, 2));
}

TEST_F(ColorSets, AMissingSetChangesNothing)
{
    write(QStringLiteral("Test.xml"), "<colors><color name=\"line\" value=\"1,1,1\"/></colors>");
    KVS::ColorManager manager(folder());
    ASSERT_TRUE(manager.load(QStringLiteral("Test"), false));
    // Forcing does not help when the file is missing, and the old entry must not be dropped for a
    // set that cannot be read.
    EXPECT_FALSE(manager.load(QStringLiteral("Absent"), true));
    EXPECT_EQ(manager.currentName(), QStringLiteral("Test"));
    EXPECT_EQ(manager.colors().size(), 1);
}

TEST_F(ColorSets, AnXmlErrorIsReportedAndKeepsWhatWasRead)
{
    write(QStringLiteral("Good.xml"), "<colors><color name=\"line\" value=\"1,1,1\"/></colors>");
    write(QStringLiteral("Broken.xml"),
          "<colors>\n<color name=\"keyword\" value=\"1,2,3\"/>\n<color name=\"number\" value=\"4,5,6\">\n"
          "</colors>\n<color name=\"string\" value=\"7,8,9\"/>");
    KVS::ColorManager manager(folder());
    ASSERT_TRUE(manager.load(QStringLiteral("Good"), false));
    // Has to exist before load() reports the error, since it collects the title and text of the
    // message box.
    MessageBoxCloser closer;
    EXPECT_FALSE(manager.load(QStringLiteral("Broken"), false));
    ASSERT_EQ(closer.titles, QStringList{QStringLiteral("Error!")});
    EXPECT_TRUE(closer.texts.first().startsWith(QStringLiteral("XML error '"))) << qPrintable(closer.texts.first());
    EXPECT_TRUE(closer.texts.first().contains(QStringLiteral("' at line, 4, column "))) << qPrintable(closer.texts.first());
    EXPECT_EQ(manager.currentName(), QStringLiteral("Good"));
    EXPECT_EQ(manager.entry(QStringLiteral("keyword")).color, QColor(1, 2, 3));
    EXPECT_EQ(manager.entry(QStringLiteral("number")).color, QColor(4, 5, 6));
    EXPECT_FALSE(manager.colors().contains(QStringLiteral("string")));
    EXPECT_FALSE(manager.colors().contains(QStringLiteral("line")));
}

TEST_F(ColorSets, SavingWritesSortedRolesWithFlagsExceptForHighlights)
{
    KVS::ColorManager manager(folder());
    // The fields are colour, bold and italic, in this order. Both flags are set on purpose, to
    // show below that they are not written for this role.
    manager.colors()[QStringLiteral("line")] = {QColor(1, 2, 3), true, true};
    manager.colors()[QStringLiteral("keyword")] = {QColor(255, 128, 0), true, false};
    manager.colors()[QStringLiteral("paren_range")] = {QColor(4, 5, 6), false, false};
    manager.colors()[QStringLiteral("block_range")] = {QColor(7, 8, 9), false, false};
    ASSERT_TRUE(manager.save(QStringLiteral("Mine"), false));
    // Saving with false writes the file but changes neither the current name nor the list of sets,
    // although Mine.xml is now in the folder.
    EXPECT_TRUE(manager.currentName().isEmpty());
    EXPECT_FALSE(manager.setNames().contains(QStringLiteral("Mine")));

    const QByteArray written = KVTest::readFile(folder() + QStringLiteral("Mine.xml"));
    // Roles come in alphabetical order, not in the order of insertion. The roles block_range, line
    // and paren_range get no flag attributes, while keyword has both written out, even the false
    // one.
    EXPECT_EQ(written,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<colors>\n"
              "    <color name=\"block_range\" value=\"7,8,9\"/>\n"
              "    <color name=\"keyword\" value=\"255,128,0\" bold=\"true\" italic=\"false\"/>\n"
              "    <color name=\"line\" value=\"1,2,3\"/>\n"
              "    <color name=\"paren_range\" value=\"4,5,6\"/>\n"
              "</colors>\n");

    KVS::ColorManager reader(folder());
    ASSERT_TRUE(reader.load(QStringLiteral("Mine"), false));
    EXPECT_EQ(reader.entry(QStringLiteral("keyword")).color, QColor(255, 128, 0));
    EXPECT_TRUE(reader.entry(QStringLiteral("keyword")).bold);
    // The bold flag set on line above does not survive the round trip, because it was never
    // written.
    EXPECT_FALSE(reader.entry(QStringLiteral("line")).bold);
}

TEST_F(ColorSets, SavingAsCurrentRenamesTheSetAndListsIt)
{
    KVS::ColorManager manager(folder());
    manager.colors()[QStringLiteral("line")] = {QColor(1, 2, 3), false, false};
    // With true, the saved set becomes the current one and joins the list at once, with no new
    // manager needed.
    ASSERT_TRUE(manager.save(QStringLiteral("Mine"), true));
    EXPECT_EQ(manager.currentName(), QStringLiteral("Mine"));
    EXPECT_TRUE(manager.setNames().contains(QStringLiteral("Mine")));
}

TEST_F(ColorSets, AnUnwritableFileIsRefused)
{
    // The path treats a plain file as a folder, so opening Mine.xml below it fails whatever
    // permissions the user has.
    KVS::ColorManager manager(folder() + QStringLiteral("file.xml/"));
    write(QStringLiteral("file.xml"), "not a folder");
    EXPECT_FALSE(manager.save(QStringLiteral("Mine"), true));
    // The name must not change when saving as current fails.
    EXPECT_TRUE(manager.currentName().isEmpty());
}

TEST_F(ColorSets, SetNamesStartWithCustomOnce)
{
    write(QStringLiteral("Light.xml"), "<colors/>");
    write(QStringLiteral("Custom.xml"), "<colors/>");
    write(QStringLiteral("Dark.xml"), "<colors/>");
    write(QStringLiteral("Dark.backup.xml"), "<colors/>");
    // A folder is not a set, even when its name ends in .xml.
    QDir(folder()).mkdir(QStringLiteral("folder.xml"));
    KVS::ColorManager manager(folder());
    // Custom leads the list and is not repeated for its file. The others follow the order of the
    // full file names: Dark.backup.xml precedes Dark.xml because b sorts before x, although Dark
    // alone would sort before Dark.backup.
    EXPECT_EQ(manager.setNames(), (QStringList{QStringLiteral("Custom"), QStringLiteral("Dark.backup"),
                                               QStringLiteral("Dark"), QStringLiteral("Light")}));
}

TEST_F(ColorSets, TableRowsFollowTheRolesAndTheNumberOfEntries)
{
    KVS::ColorManager manager(folder());
    // The row count is the number of roles, even while there are no entries.
    EXPECT_EQ(manager.rowCount(), 20);
    EXPECT_EQ(KVS::ColorManager::name(0), QStringLiteral("background"));
    EXPECT_EQ(KVS::ColorManager::name(19), QStringLiteral("sound_wave"));
    // Valid rows run from 0 to 19; a row beyond either end gives a null name.
    EXPECT_TRUE(KVS::ColorManager::name(20).isNull());
    EXPECT_TRUE(KVS::ColorManager::name(-1).isNull());
    for (int row = 0; row < 20; ++row)
        EXPECT_FALSE(manager.data(manager.index(row), Qt::DisplayRole).isValid()) << row;

    // Entries for the first fifteen roles give rows 0 to 14 their data, so row 15 is the first
    // without any.
    for (int row = 0; row < 15; ++row)
        manager.colors()[KVS::ColorManager::name(row)] = {QColor(10, 10, 10), false, false};
    EXPECT_EQ(manager.data(manager.index(0), Qt::DisplayRole).toString(), QStringLiteral("Text background"));
    EXPECT_EQ(manager.data(manager.index(14), Qt::DisplayRole).toString(), QStringLiteral("Line highlight"));
    EXPECT_FALSE(manager.data(manager.index(15), Qt::DisplayRole).isValid());
    EXPECT_FALSE(manager.data(QModelIndex(), Qt::DisplayRole).isValid());

    // Fill roles show their colour behind a readable text, text roles in their colour.
    EXPECT_EQ(manager.data(manager.index(0), Qt::BackgroundRole).value<QColor>(), QColor(10, 10, 10));
    // The text on a fill is black or white, whichever contrasts; against the dark grey 10,10,10 it
    // is white.
    EXPECT_EQ(manager.data(manager.index(0), Qt::ForegroundRole).value<QColor>(), QColor(Qt::white));
    // A text role has no background of its own.
    EXPECT_FALSE(manager.data(manager.index(1), Qt::BackgroundRole).isValid());
    EXPECT_EQ(manager.data(manager.index(1), Qt::ForegroundRole).value<QColor>(), QColor(10, 10, 10));
    EXPECT_EQ(manager.data(manager.index(12), Qt::BackgroundRole).value<QColor>(), QColor(10, 10, 10));
    EXPECT_FALSE(manager.data(manager.index(1), Qt::ToolTipRole).isValid());
}

TEST(InverseColor, WhiteBelowTheLuminanceThreshold)
{
    // With three equal components the weighting of the channels plays no part, so this pair pins
    // the threshold between 130 and 131.
    EXPECT_EQ(KVS::inverseColor(QColor(131, 131, 131)), QColor(Qt::black));
    EXPECT_EQ(KVS::inverseColor(QColor(130, 130, 130)), QColor(Qt::white));
    // Blue counts as dark and yellow as light although both have a component at 255, so the
    // brightest channel alone does not decide.
    EXPECT_EQ(KVS::inverseColor(QColor(0, 0, 255)), QColor(Qt::white));
    EXPECT_EQ(KVS::inverseColor(QColor(255, 255, 0)), QColor(Qt::black));
}

TEST(ShippedColorSets, EverySetNamesEveryRole)
{
    const QString folder = KVTest::stagePath(QStringLiteral("Resources/colorsets/"));
    KVS::ColorManager manager(folder);
    // Stops the test when the staged sets are not found; otherwise the loop could pass without
    // checking anything.
    ASSERT_TRUE(manager.setNames().contains(QStringLiteral("Dark")));
    // Leaves out Custom, which stands first in the list.
    for (const QString& set : manager.setNames().mid(1)) {
        ASSERT_TRUE(manager.load(set, true)) << qPrintable(set);
        for (int row = 0; row < KVS::ColorManager::roleCount; ++row) {
            const QString role = KVS::ColorManager::name(row);
            ASSERT_TRUE(manager.colors().contains(role)) << qPrintable(set + QLatin1Char(' ') + role);
            EXPECT_TRUE(manager.entry(role).color.isValid()) << qPrintable(set + QLatin1Char(' ') + role);
        }
        // Every role has been found by now, so an equal count rules out extra entries under names
        // that are not roles.
        EXPECT_EQ(manager.colors().size(), KVS::ColorManager::roleCount) << qPrintable(set);
    }
}

} // namespace
