#include "media/importconflict.h"

#include "support/messageboxcloser.h"
#include "support/nullinterface.h"

#include <gtest/gtest.h>

namespace {

class TextsInterface : public KVTest::NullInterface
{
public:
    TextsInterface() { setGlobalInterface(this); }
    QString trText(unsigned id) const override
    {
        return id == 5 ? QStringLiteral("Title five") : id == 6 ? QStringLiteral("Question six about %1") : QString();
    }
};

TEST(ImportConflict, AsksWithTheApplicationTextsUntilAnAnswerForAll)
{
    TextsInterface ui;
    MessageBoxCloser answerer(QMessageBox::YesToAll);
    ImportConflict conflict(0);
    EXPECT_EQ(conflict.resolve("sprite group '1' number '2'"), ImportConflict::Replace);
    EXPECT_EQ(conflict.resolve("palette group '3' number '4'"), ImportConflict::Replace);
    EXPECT_EQ(answerer.titles, QStringList{"Title five"});
    EXPECT_EQ(answerer.texts, QStringList{"Question six about sprite group '1' number '2'"});
}

TEST(ImportConflict, AnswersOfTheModes)
{
    TextsInterface ui;
    MessageBoxCloser answerer(QMessageBox::Ignore);
    ImportConflict ask(0);
    EXPECT_EQ(ask.resolve("x"), ImportConflict::Insert);
    EXPECT_EQ(ask.resolve("y"), ImportConflict::Insert);
    EXPECT_EQ(answerer.texts.size(), 2);
    const struct
    {
        int mode;
        ImportConflict::Choice choice;
    } cases[] = {{1, ImportConflict::Replace}, {2, ImportConflict::Insert}, {3, ImportConflict::Skip}, {7, ImportConflict::Replace}};
    for (const auto& c : cases)
        EXPECT_EQ(ImportConflict(c.mode).resolve("z"), c.choice) << c.mode;
    EXPECT_EQ(answerer.texts.size(), 2);
}

TEST(ImportConflict, WithoutAnInterfaceAskingReplaces)
{
    ASSERT_EQ(KV::Interface::instance(), nullptr);
    EXPECT_EQ(ImportConflict(0).resolve("x"), ImportConflict::Replace);
}

} // namespace
