/*
 * Checks the built-in text table, which is reached through one shared instance and looked up by
 * number. An id may carry its own text or name another id, and tool tips fall back to the text.
 * Ids from 295 on are expected to give empty strings rather than fail.
 */
#include "kv/core/ktranslator.h"

#include <gtest/gtest.h>

TEST(KTranslator, IsOneInstance)
{
    EXPECT_EQ(KTranslator::instance(), KTranslator::instance());
}

TEST(KTranslator, TextsByIdWithAliasesFollowedToTheirEnd)
{
    const KV::Translator* table = KTranslator::instance();
    struct Case {
        unsigned id;
        const char* text;
    };
    // Id 238 needs two steps, to 192 and then 113, so following a single alias would not reach
    // "Add". Ids 294 and 295 sit on both sides of the table's end.
    const Case cases[] = {
        {0, "System"},
        {19, "Latin/Gurmukh\u012b"},
        {80, "Do you want to reload the file using the specified encoding?\nThis will make the "
             "editor display characters using this encoding, otherwise characters will remain "
             "unchanged and only saved using this encoding."},
        {113, "Add"},
        {192, "Add"},        // names 113
        {238, "Add"},        // names 192, which names 113
        {239, "Delete"},     // names 212, which names 114
        {255, "Deselect"},   // names 234
        {294, "Emulator"},
        {295, ""},
        {1000, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(table->trText(c.id), QString::fromUtf8(c.text)) << c.id;
}

TEST(KTranslator, ToolTipsFallBackToTheText)
{
    const KV::Translator* table = KTranslator::instance();
    EXPECT_EQ(table->trToolTip(81), QStringLiteral("Show/Hide the code toolbar in all code editors"));
    EXPECT_EQ(table->trToolTip(250),
              QStringLiteral("Import one or more sounds from another opened project..."));
    // The text of 238 is borrowed from another id, yet its tool tip is its own.
    EXPECT_EQ(table->trToolTip(238), QStringLiteral("Add one or more sounds"));
    // Id 94 has no separate tool tip, so its text is returned.
    EXPECT_EQ(table->trToolTip(94), QStringLiteral("Code"));
    EXPECT_EQ(table->trToolTip(0), QStringLiteral("System"));
    EXPECT_TRUE(table->trToolTip(300).isEmpty());
}

TEST(KTranslator, HasNoWhatsThisTexts)
{
    for (unsigned id : {0u, 81u, 294u, 295u})
        EXPECT_TRUE(KTranslator::instance()->trWhatIsThis(id).isEmpty()) << id;
}

TEST(KTranslator, EveryIdBelow295HasAText)
{
    // Aliases are included, so one that led nowhere would show up here as an empty text.
    for (unsigned id = 0; id < 295; ++id)
        EXPECT_FALSE(KTranslator::instance()->trText(id).isEmpty()) << id;
}
