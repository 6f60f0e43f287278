/*
 * Pins chosen entries of the text table by number, so that a shifted entry shows as a wrong text
 * or tool tip.
 */
#include "shell/translation.h"

#include <gtest/gtest.h>

TEST(TextTable, TextsToolTipsAndRepeats)
{
    const Translation::Unit* table = Translation::Unit::instance();
    EXPECT_EQ(table->trText(0), QStringLiteral("Error!"));
    EXPECT_EQ(table->trText(136), QStringLiteral("Cannot load configuration file!"));
    EXPECT_TRUE(table->trText(137).isEmpty());
    EXPECT_TRUE(table->trText(15).isEmpty());
    // Entry 99 repeats entry 23, for its text and its tool tip alike.
    EXPECT_EQ(table->trText(99), table->trText(23));
    EXPECT_EQ(table->trToolTip(99), table->trText(23));
    EXPECT_EQ(table->trToolTip(95), QStringLiteral("New file (current editor)"));
    EXPECT_EQ(table->trText(122), QStringLiteral("Undo"));
    EXPECT_TRUE(table->trToolTip(22).isEmpty());
    EXPECT_EQ(table->trText(22), QStringLiteral("Project"));
    EXPECT_TRUE(table->trToolTip(104).isEmpty());
}
