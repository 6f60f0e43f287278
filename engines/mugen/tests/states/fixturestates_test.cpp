// Every character of both fixture sets compiles its state files in the loader's order; the
// messages that remain are the authors' own errors, each listed with its reason.
#include "states/characterstates.h"

#include "support/kvtest.h"

#include <QFile>
#include <QTextStream>

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// "defpath|message" lines of the messages the files are known to give.
std::multiset<std::string> expectedMessages()
{
    std::multiset<std::string> expected;
    QFile file(KVTest::sourcePath("engines/mugen/tests/states/data/fixturemessages.txt"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return expected;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.startsWith('#') || line.trimmed().isEmpty())
            continue;
        // file | message | reason
        const QStringList parts = line.split(" | ");
        if (parts.size() >= 2)
            expected.insert((parts[0] + " | " + parts[1]).toStdString());
    }
    return expected;
}

std::string relativeName(const std::string& path)
{
    const std::string marker = "/fixtures/";
    const std::size_t at = path.find(marker);
    return at == std::string::npos ? path : path.substr(at + marker.size());
}

std::string oneLine(std::string text)
{
    for (char& c : text) {
        if (c == '\n')
            c = ' ';
    }
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

TEST(FixtureStates, EveryCharacterCompilesWithOnlyTheListedMessages)
{
    const std::vector<std::string> defs = StateTest::characterDefinitions();
    ASSERT_FALSE(defs.empty());
    std::multiset<std::string> expected = expectedMessages();
    std::string unexpected;
    // KV_STATE_MESSAGES_OUT=<file> writes every message, to sort into the list after a change.
    QFile out(QString::fromLocal8Bit(qgetenv("KV_STATE_MESSAGES_OUT")));
    const bool writing = !out.fileName().isEmpty() && out.open(QIODevice::WriteOnly | QIODevice::Text);
    for (const std::string& def : defs) {
        const StateTest::CharacterStates states = StateTest::compileCharacterStates(def);
        for (const std::string& message : states.messages) {
            const std::string key = relativeName(def) + " | " + oneLine(message);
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
