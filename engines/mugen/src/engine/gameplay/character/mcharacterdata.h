#pragma once

#include "mugenglobal.h"

#include "engine/gameplay/character/maihints.h"
#include "engine/gameplay/character/mcharacterconstants.h"
#include "engine/gameplay/character/mcommands.h"
#include "engine/gameplay/character/mreleaser.h"
#include "engine/states/mexeccontextinfo.h"

#include <cstdint>
#include <memory>

namespace Engine {

class MAnimations;
class MSounds;
class MSprites;
class MStateDef;
class MTextFile;
template <typename T>
class MGroupedMap;

// A loaded character: what its DEF names, read by the character loader. It is the compile
// context of its states (kind, local coordinates, versions and the expression counts live
// in the base). Made by the loader, ended by release.
class MCharacterData : public MExecContextInfo
{
public:
    static constexpr int TextSize = 48;
    static constexpr int FileNameSize = 512;
    static constexpr int QuoteCapacity = 100;

    MCharacterData();
    // Frees the record and everything it owns, logging each part.
    void release();

    // The constants file's [Data], [Size], [Velocity], [Movement] and [Quotes]; false with
    // the reason through the game's error channel.
    bool parseConstants(MTextFile* file);
    // Every [Statedef] of the text into stateDefs (the state language's reader).
    bool parseStateDefs(MTextFile* file, const char* fileName);
    int commandNumber(const char* label) const override;

    // The low two bits are 1 once [Info] has been read.
    std::int32_t status = 0;
    char name[TextSize] = {};
    char displayName[TextSize] = {};
    char author[TextSize] = {};
    // (width - 1) / 2 and (height - 1) / 2 in whole units.
    double localCenter[2] = {};
    std::int32_t charIndex = 0;
    MCharacterConstants constants = {};
    MCommands commands;
    std::unique_ptr<MGroupedMap<MStateDef>> stateDefs;
    MReleased<MSprites> sprites;
    std::unique_ptr<MAnimations> animations;
    double volumeScale = 0;
    MReleased<MSounds> sounds;
    char aiFile[FileNameSize] = {};
    MAIHints aiHints;
    std::unique_ptr<char[]> victoryQuotes[QuoteCapacity];
    std::int32_t quoteCount = 0;
    bool loadFailed = false;

private:
    ~MCharacterData();
    bool readQuotes(MTextFile* file);
};

} // namespace Engine
