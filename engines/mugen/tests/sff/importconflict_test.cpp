/*
 * Checks how ImportConflict decides between replacing, inserting and skipping when an imported
 * item meets an existing one. Mode 0 asks through the global interface and remembers an answer
 * given for all, while the other modes tested decide without a question. The interface used here
 * returns a preset answer and records each question, so a test can check the choice and how often
 * the user was asked.
 */
#include "media/importconflict.h"

#include "support/askinginterface.h"

#include <gtest/gtest.h>

namespace {

class TextsInterface : public KVTest::AskingInterface
{
public:
    using AskingInterface::AskingInterface;
    // Gives texts for the ids 5 and 6 alone, which shows where the title and the question come
    // from. The %1 takes the description passed to resolve().
    QString trText(unsigned id) const override
    {
        return id == 5 ? QStringLiteral("Title five") : id == 6 ? QStringLiteral("Question six about %1") : QString();
    }
};

TEST(ImportConflict, AsksWithTheApplicationTextsUntilAnAnswerForAll)
{
    TextsInterface ui(KV::Interface::YesToAll);
    ImportConflict conflict(0);
    EXPECT_EQ(conflict.resolve("sprite group '1' number '2'"), ImportConflict::Replace);
    EXPECT_EQ(conflict.resolve("palette group '3' number '4'"), ImportConflict::Replace);
    ASSERT_EQ(ui.questions.size(), 1);
    const KVTest::AskingInterface::Question& asked = ui.questions[0];
    EXPECT_EQ(asked.severity, KV::Interface::Question);
    EXPECT_EQ(asked.title, "Title five");
    EXPECT_EQ(asked.text, "Question six about sprite group '1' number '2'");
    EXPECT_EQ(asked.buttons, unsigned(KV::Interface::Yes | KV::Interface::YesToAll | KV::Interface::No
                                      | KV::Interface::NoToAll | KV::Interface::Ignore));
    EXPECT_EQ(asked.defaultButton, KV::Interface::No);
}

TEST(ImportConflict, AnswersOfTheModes)
{
    // Ignore means insert, and it holds for one conflict: the second resolve() asks again.
    TextsInterface ui(KV::Interface::Ignore);
    ImportConflict ask(0);
    EXPECT_EQ(ask.resolve("x"), ImportConflict::Insert);
    EXPECT_EQ(ask.resolve("y"), ImportConflict::Insert);
    EXPECT_EQ(ui.questions.size(), 2);
    const struct
    {
        int mode;
        ImportConflict::Choice choice;
    } cases[] = {{1, ImportConflict::Replace}, {2, ImportConflict::Insert}, {3, ImportConflict::Skip}, {7, ImportConflict::Replace}};
    for (const auto& c : cases)
        EXPECT_EQ(ImportConflict(c.mode).resolve("z"), c.choice) << c.mode;
    EXPECT_EQ(ui.questions.size(), 2);
}

TEST(ImportConflict, NoForAllSkipsWithoutAskingAgain)
{
    TextsInterface ui(KV::Interface::NoToAll);
    ImportConflict conflict(0);
    EXPECT_EQ(conflict.resolve("x"), ImportConflict::Skip);
    // With the preset answer now Yes, a second question would lead to Replace. Skip proves that
    // the first answer was kept.
    ui.answer = KV::Interface::Yes;
    EXPECT_EQ(conflict.resolve("y"), ImportConflict::Skip);
    EXPECT_EQ(ui.questions.size(), 1);
}

TEST(ImportConflict, WithoutAnInterfaceAskingReplaces)
{
    // Holds only if the interfaces of earlier tests have withdrawn themselves.
    ASSERT_EQ(KV::Interface::instance(), nullptr);
    EXPECT_EQ(ImportConflict(0).resolve("x"), ImportConflict::Replace);
}

} // namespace
