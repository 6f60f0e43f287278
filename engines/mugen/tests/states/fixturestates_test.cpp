// Every character of both fixture sets compiles its state files in the loader's order; the
// messages that remain are the authors' own errors, each listed with its reason.
#include "states/characterstates.h"


#include <QFile>

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(FixtureStates, EveryCharacterCompilesWithOnlyTheListedMessages)
{
    const std::vector<std::string> defs = StateTest::characterDefinitions();
    ASSERT_FALSE(defs.empty());
    std::multiset<std::string> expected = StateTest::listedKeys("fixturemessages.txt", 2);
    std::string unexpected;
    // KV_STATE_MESSAGES_OUT=<file> writes every message, to sort into the list after a change.
    QFile out(QString::fromLocal8Bit(qgetenv("KV_STATE_MESSAGES_OUT")));
    const bool writing = !out.fileName().isEmpty() && out.open(QIODevice::WriteOnly | QIODevice::Text);
    for (const std::string& def : defs) {
        const StateTest::CharacterStates states = StateTest::compileCharacterStates(def);
        for (const std::string& message : states.messages) {
            const std::string key = StateTest::fixtureRelativeName(def) + " | " + StateTest::oneLine(message);
            if (writing)
                out.write((key + "\n").c_str());
            auto it = expected.find(key);
            if (it == expected.end())
                unexpected += key + "\n";
            else
                expected.erase(it);
        }
    }
    EXPECT_TRUE(unexpected.empty()) << "messages not listed:\n" << unexpected;
    std::string missing;
    for (const std::string& key : expected)
        missing += key + "\n";
    EXPECT_TRUE(missing.empty()) << "listed messages that no longer appear:\n" << missing;
}

} // namespace
