// A damaged copy of a fixture character or stage fails the match's start with one error line
// that names the file, the line where there is one, and what is wrong.
#include "match/matchrig.h"

#include "engine/flow/mgamesystem.h"
#include "support/ringtext.h"

#include "support/contentdamages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace {

// Splits at each newline and drops it: "a\nb\n" gives "a" and "b", with no empty line after the
// last newline, and an empty text gives no lines.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

TEST(LoadFailures, EachDamageSaysWhatFailedWhere)
{
    for (const KVTest::ContentDamage& damage : KVTest::contentDamages()) {
        SCOPED_TRACE(damage.name);
        MatchRig rig;
        ASSERT_TRUE(rig.started()) << rig.failure();
        // Iterators, since a range-for over a Qt map yields only the values and the path is the
        // key.
        for (auto file = damage.files.cbegin(); file != damage.files.cend(); ++file)
            rig.write(file.key(), file.value());
        const std::string start = damage.start.toStdString();
        // A damaged stage is loaded with two intact characters, a damaged character as player 1 on
        // an intact stage, so the damage is the only difference.
        EXPECT_FALSE(damage.isStage() ? rig.startMatch("ryuu", "raptor", start.c_str())
                                      : rig.startMatch(start.c_str(), "raptor", "stages/pacman.def"));
        const std::vector<std::string> errors = lines(EngineTest::ringText(Engine::g_system->errorRing));
        const std::string all = EngineTest::ringText(Engine::g_system->errorRing);
        // The whole line has to match, so the message with anything before or after it counts as
        // not found.
        const auto found = std::find(errors.begin(), errors.end(),
                                     damage.messageFor(QStringLiteral("chars/damaged/ryuu.def")).toStdString());
        // Has to stop the test here: the version check below reads the line after found.
        ASSERT_NE(found, errors.end()) << all;
        // Checked both ways: the line must also be absent for a damage that does not expect it.
        const bool versionLine = all.find("Character mugenversion is older than this version") != std::string::npos;
        EXPECT_EQ(versionLine, damage.versionLine) << all;
        // The version line must come directly after the message; when the message is the last
        // line, "" is compared and the check fails.
        if (damage.versionLine)
            EXPECT_EQ(found + 1 < errors.end() ? found[1] : "", "Character mugenversion is older than this version of Velmora");
    }
}

} // namespace
