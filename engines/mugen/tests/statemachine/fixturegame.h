#pragma once

#include "support/machinerig.h"

#include "support/gamefolder.h"

#include <QString>

#include <string>
#include <vector>

namespace MachineTest {

// A started game (sound off) on a game folder of its own whose chars/ and data/ entries are
// linked to a fixture set's; ended with the object.
struct StartedGame
{
    // root: "content" (set A) or "corpus"; the corpus takes set A's data/ files.
    explicit StartedGame(const char* root);
    ~StartedGame();
    StartedGame(const StartedGame&) = delete;
    StartedGame& operator=(const StartedGame&) = delete;

    FlowTest::GameFolder folder;
    QString previousFolder;
    bool started = false;
};

// The started game with its player table: characters of the fixture set in fights of their
// own, ticked through their state machines.
class FixtureGame : private StartedGame, public PlayerTable
{
public:
    explicit FixtureGame(const char* root = "content");
    ~FixtureGame();

    bool started() const { return StartedGame::started; }
    // The character of the folder below chars/ and its DEF; null when it does not load.
    Engine::MCharacterData* load(const std::string& folder, const std::string& def);
    // Players of the two characters in slots 1 and 2, each the other's enemy, 140 apart.
    void fight(Engine::MCharacterData* first, Engine::MCharacterData* second);
    // Ticks every player; a critical error ends the run and fails the test with its report.
    // With commands, each tick holds the script's commands active. False on the error.
    bool run(int ticks, bool commands);
    // One player's part of the current tick, as run does it.
    bool step(Engine::MPlayer& player, bool commands);
    // The next tick.
    void advance();

    // The DEF files of a fixture set's characters (one per folder, the one its folder is
    // named after when there are several).
    static std::vector<std::pair<std::string, std::string>> characters(const char* root);

private:
    void holdCommands(Engine::MPlayer& player, int tick) const;

    std::vector<Engine::MCharacterData*> m_loaded;
    int m_tick = 0;
};

} // namespace MachineTest
