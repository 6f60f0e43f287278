#pragma once

#include "common/benchgame.h"
#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/character/mcharacterdata.h"
#include "engine/gameplay/player/mplayer.h"
#include "engine/gameplay/player/mplayerlist.h"

#include <vector>

// The players of a fight between two fixture characters, in a player table of their own on
// the started game.
class BenchFight
{
public:
    BenchFight() : m_game("content")
    {
        if (!m_game.started())
            return;
        Engine::g_system->playerList = &m_list;
        Engine::g_system->activePause = -1;
        m_list.slotCount = 4;
    }
    ~BenchFight()
    {
        for (int slot = 1; slot <= 2; ++slot)
            m_list.clearSlot(slot);
        if (Engine::g_system)
            Engine::g_system->playerList = nullptr;
        for (Engine::MCharacterData* data : m_data) {
            if (data)
                data->release();
        }
    }
    BenchFight(const BenchFight&) = delete;
    BenchFight& operator=(const BenchFight&) = delete;

    bool started() const { return m_game.started(); }
    // Characters 0 and 1, raptor and ryuu; one that prepare (when given) refuses stays unloaded.
    void loadCharacters(bool (*prepare)(Engine::MCharacterData&) = nullptr)
    {
        if (!m_game.started())
            return;
        for (const char* name : {"raptor", "ryuu"}) {
            const QByteArray folder = QByteArray("chars/") + name + "/";
            Engine::MCharacterData* data =
                Engine::g_system->loadCharacter(folder.constData(), (QByteArray(name) + ".def").constData());
            if (data && prepare && !prepare(*data))
                data = nullptr;
            m_data.push_back(data);
        }
    }
    bool ready() const { return m_game.started() && m_data.size() == 2 && m_data[0] && m_data[1]; }

    // The character's player in the slot, reset with full life, 70 from the middle on its
    // team's side and facing the other.
    Engine::MPlayer& place(int slot, int character, int team)
    {
        Engine::MPlayer* player = Engine::MPlayer::create(m_data[std::size_t(character)]);
        m_list.setSlot(slot, player);
        m_list.usePlayer(slot, true);
        player->slot = slot;
        player->team = team;
        player->reset();
        player->lifeMax = player->constants.life;
        player->life = player->lifeMax;
        player->facing = team == 1 ? 1 : -1;
        player->pos.x = team == 1 ? -70 : 70;
        return *player;
    }

private:
    BenchGame m_game;
    Engine::MPlayerList m_list;
    std::vector<Engine::MCharacterData*> m_data;
};
