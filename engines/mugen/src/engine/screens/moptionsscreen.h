#pragma once

#include "mugenglobal.h"

#include "engine/platform/mgeometry.h"

#include <cstdint>

namespace Engine {

class MFont;
class MGameSystem;
struct MCommonLoop;
struct MOptions;

// The options screen: the main menu of the game settings and its team and input menus, drawn
// as a text panel, with the confirmation panel of Load/Save and Default Values.
class MOptionsScreen
{
public:
    enum Menu { Main = 0, Team = 1, Input = 2 };
    enum MainItem { InputConfig = 7, TeamConfig = 8, LoadSave = 9, Defaults = 10, Return = 11 };

    void init(MGameSystem& game, MCommonLoop& loop);
    void postInput(MGameSystem& game, MCommonLoop& loop);
    // Not const: the frame after a menu change only clears the skip.
    void render(const MGameSystem& game, const MCommonLoop& loop, int layer);

    // A round time one step to the left (-1) or right (1): 20, 40, 60, 80, 99, none.
    static int stepTimeLimit(int value, int direction);
    // The shown value of a menu's item for the player; empty for items without a value.
    static void valueText(const MOptions& options, int menu, int item, int player, char (&text)[32]);
    // The settings' defaults; the volumes from the configuration's.
    static void resetValues(MGameSystem& game);

    MFont* font = nullptr;
    std::int32_t lineHeight = 0;
    std::int32_t charWidth = 0;
    std::int32_t rowGap = 0;
    std::int32_t panelX = 0;
    std::int32_t panelY = 0;
    std::int32_t panelWidth = 0;
    std::int32_t panelHeight = 0;
    std::int32_t rowStep = 0;
    std::int32_t valueColumn = 0;
    std::int32_t marginWidth = 15;
    MColor panelColour = 0;
    MColor borderColour = 0;
    bool skipDraw = false;
    std::int32_t cursor[2] = {};
    bool accept = false;
    std::int32_t acceptPlayer = 0;
    std::int32_t settleTicks = 0;
    bool panelOpen = false;
    bool answerYes = false;
    bool closePanel = false;
    std::int32_t itemCount = 0;
    // 1 both players share one cursor, 2 each has his own.
    std::int32_t cursorMode = 1;
    std::int32_t menu = Main;
    std::int32_t savedCursor[2] = {};

private:
    void layOut();
    void moveCursor(const MGameSystem& game, int player, int direction);
    void jumpTo(int item);
    void enterMenu(int target, const MGameSystem& game);
    void leaveMenu();
    void runPanel(int buttons, bool escape);
    void closeThePanel(MGameSystem& game);
    void changeMainValue(MOptions& options, int item, int direction) const;
    void runMain(MGameSystem& game, MCommonLoop& loop, int player, int buttons, int key, bool escape, bool held);
    void runTeam(MGameSystem& game, int player, int buttons, bool escape);
    void runInput(MGameSystem& game, int player, int buttons, int key, bool escape);
    void switchJoysticks(MGameSystem& game);
    void renderPanel(const MGameSystem& game, const MCommonLoop& loop) const;
    void renderTitle(const MGameSystem& game, int layer) const;
    void renderRow(const MGameSystem& game, int item, int y) const;
    void renderConfirmation(const MGameSystem& game) const;
};

} // namespace Engine
