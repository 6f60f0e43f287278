#pragma once

#include "mugenglobal.h"

#include "engine/platform/mgeometry.h"
#include "engine/screens/mfontitem.h"
#include "engine/screens/mmenuitem.h"
#include "engine/screens/mscreenrecords.h"

#include <QByteArray>

#include <cstdint>
#include <memory>
#include <vector>

namespace Engine {

class MAnimations;
class MCharacters;
struct MCharacter;
class MSprites;
class MTextFile;

// One stage of the stage select: a character's or an extra one.
struct MSelectStage
{
    QByteArray fileName;
    QByteArray displayName;
    // The includeStage of the character that brought it, 0 for extra stages.
    std::int32_t includeFlags = 0;
};

// One cell of the character select grid.
struct MSelectCell
{
    // The character table index; -1 an empty cell, -2 the random select cell.
    std::int32_t charIndex = -1;
    char displayName[48] = {};
    QByteArray defFile;
    QByteArray folder;
    // The portrait assets; null when none.
    MSprites* sprites = nullptr;
    MAnimations* animations = nullptr;
    // The game's width over the character's localcoord width.
    float localScale = 1.0f;
    MPointF scale{1.0f, 1.0f};
};

// The select screen: its layout from the screenpack's [Select Info] and the grid of cells.
class MSelectInfo
{
public:
    MSelectInfo() = default;
    ~MSelectInfo();
    MSelectInfo(const MSelectInfo&) = delete;
    MSelectInfo& operator=(const MSelectInfo&) = delete;

    // Reads the current section ([Select Info]) and makes the grid; false when the grid
    // cannot be made.
    bool parse(MTextFile& file);
    // Reads the select definition; false after reporting why.
    bool load();
    // Walks the definition: the grid's cells, one character table entry per character with
    // its portraits, the arcade match counts and the stage list; false after reporting why
    // (what was filled stays).
    bool loadAssets(MCharacters& characters, double localWidth);
    // The column (x) and row (y) of the first cell of the character; the point unchanged
    // when no cell holds it.
    void cursorForChar(int charIndex, MPoint& point) const;
    // Releases every cell's portraits and leaves the cells without characters.
    void releasePortraits();
    // Releases every cell's portraits and the grid.
    void destroy();
    int cellCount() const { return rows * columns; }
    MSelectCell* cell(int index) const { return index >= 0 && index < cellCount() ? &cells[index] : nullptr; }

    struct Side
    {
        std::int32_t startColumn = 0;
        std::int32_t startRow = 0;
        MSoundRef cursorMoveSnd;
        MSoundRef cursorDoneSnd;
        MSoundRef randomMoveSnd;
        MMenuItem cursorActive;
        MMenuItem cursorDone;
        MMenuItem face;
        MFontItem nameFont;
        MIntPair nameOffset;
        MIntPair nameSpacing;
        MTeamMenuItem teamMenu;
        // The mode item and member count of the side's last team menu; -1 none.
        std::int32_t teamMenuLastItem = -1;
        std::int32_t teamMenuLastValue = -1;
        // The cells the side's picks were made on at the last select screen; -1 none.
        std::int32_t rememberedColumn[4] = {-1, -1, -1, -1};
        std::int32_t rememberedRow[4] = {-1, -1, -1, -1};
    };

    QByteArray selectFile;
    std::int32_t fadeInTime = 1;
    std::int32_t fadeOutTime = 1;
    MIntPair pos;
    std::int32_t rows = 0;
    std::int32_t columns = 0;
    std::int32_t cellSpacing = 0;
    MIntPair cellSize;
    bool wrapping = false;
    bool showEmptyBoxes = false;
    bool moveOverEmptyBoxes = false;
    MMenuItem portrait;
    bool p2CursorBlink = false;
    bool randomMoveSndCancel = false;
    MSoundRef stageMoveSnd;
    MSoundRef stageDoneSnd;
    MSoundRef cancelSnd;
    MIntPair titleOffset;
    MFontItem titleFont;
    MMenuItem cellBg;
    MMenuItem cellRandom;
    std::int32_t cellRandomSwitchTime = 1;
    MIntPair stagePos;
    MFontItem stageActiveFont;
    MFontItem stageActive2Font;
    MFontItem stageDoneFont;
    bool teamMenuMoveWrapping = false;
    Side sides[2];
    MMenuItem sysExplod0;
    std::unique_ptr<MSelectCell[]> cells;
    std::vector<MSelectStage> stages;

private:
    void readSide(MTextFile& file, int side);
    bool readMatchCounts(MCharacters& characters);
    bool readCharacters(MCharacters& characters, double localWidth);
    // False ends the walk; an unreadable DEF only empties the cell.
    bool readCharacter(MCharacters& characters, const char* line, int cellIndex, double localWidth);
    bool readCharacterDef(MTextFile& def, MCharacter& entry, MSelectCell& cell, double localWidth, bool& vel);
    void readStages(const MCharacters& characters);

    // The select definition's text from load to the end of the game system.
    std::unique_ptr<MTextFile> m_text;
    // The portrait sprites every character keeps, ended by (-1, -1).
    std::vector<int> m_portraitFilter;
};

} // namespace Engine
