// The options screen's panel: the menu's title, its rows with their values and hints, the
// pulsing cursor bars and the confirmation panel.
#include "engine/screens/moptionsscreen.h"

#include "engine/flow/mcommonloop.h"
#include "engine/flow/mgamesystem.h"
#include "engine/flow/moptions.h"
#include "engine/platform/mfont.h"
#include "engine/platform/mgraphicssystem.h"
#include "engine/screens/mmotif.h"

#include <cstdio>

namespace Engine {

namespace {

// Colours of the panel's texts: titles and values, the player headings, key hints, the rows of a
// joystick that is off, and the answer not chosen.
constexpr MColor c_white = 0xFFFFFF;
constexpr MColor c_heading = 0x8080FF;
constexpr MColor c_hint = 0x80FFFF;
constexpr MColor c_switchedOff = 0x808080;
constexpr MColor c_dim = 0x606060;

// The arrays run in parallel, indexed by item number, which is also the cursor's value. Main's
// indexes 7 to 11 must match the MainItem enumerators, and all of them the cases of valueText;
// slots past a menu's last item stay null or 0.
struct MenuLook
{
    const char* title;
    const char* items[12];
    // The panel row of each item: blank rows part the groups.
    int rows[12];
    const char* hints[12];
};

// Indexed by the Menu enum, so the order must stay Main, Team, Input. In Main, item 7 sits on row
// 9, after two blank rows; Input starts at row 2 to leave room for the player headings.
const MenuLook c_menus[3] = {
    {"OPTIONS",
     {"Difficulty", "Life", "Time Limit", "Game Speed", "Master Volume", "Wave/SFX Volume", "BGM Volume",
      "Input Config", "Team Mode Config", "Load/Save", "Default Values", "Return to Main Menu"},
     {0, 1, 2, 3, 5, 6, 7, 9, 10, 11, 12, 14},
     {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "(F1)", "(F2)", nullptr, nullptr, "(Esc)"}},
    {"TEAM MODE CONFIG",
     {"Single VS Simul Advantage", "If player KOed", "Default Values", "Return to Options"},
     {0, 1, 3, 5},
     {nullptr, nullptr, nullptr, "(Esc)"}},
    {"INPUT CONFIG",
     {"Key Config", "Joystick", "Joystick Config", "Default Values", "Return to Options"},
     {2, 3, 4, 6, 8},
     {"(F1)", nullptr, "(F2)", nullptr, "(Esc)"}},
};

const char* const c_loseOnKO[] = {"Team loses", "AI keeps fighting", "Control AI"};

// Returns either a literal or the caller's buffer, so the result is good only while that buffer
// lives. A type without a name shows its number: 6 becomes "6 button".
const char* joystickTypeName(int type, char (&text)[32])
{
    switch (type) {
    case 0:
        return "Disabled";
    case 1:
        return "Enabled";
    case 20:
        return "Sidewinder";
    case 21:
        return "SNESKey";
    case 22:
        return "PSX Pad";
    case 23:
        return "N64 Pad";
    default:
        std::snprintf(text, sizeof text, "%i button", type);
        return text;
    }
}

void volumeText(int percent, char (&text)[32])
{
    if (percent == -1)
        std::snprintf(text, sizeof text, "Off");
    else if (percent == 101)
        std::snprintf(text, sizeof text, "Max");
    else
        std::snprintf(text, sizeof text, "%i", percent);
}

// The bar's grey: a triangle between 32 and 95 over 32 frames.
int barLevel(int frameCount)
{
    // v runs through a 32-frame cycle in steps of 4 and w repeats every 16 frames, added in the
    // first half and subtracted in the second. Frame 0 gives 32, frame 15 gives 92, frame 16 gives
    // 95 and frame 31 gives 35, so the pulse has no jump.
    const int v = (4 * frameCount) % 128;
    const int w = (4 * frameCount) % 64;
    return v <= 63 ? w + 32 : 95 - w;
}

// Callers here pass alignment 1 for text starting at x, 0 for text centred on it and -1 for text
// ending at it.
void drawText(const MFont* font, int x, int y, int alignment, MColor color, const char* text)
{
    MGraphicsSystem::drawText(MPointF{float(x), float(y)}, font, 0, alignment, color, text, MPointF{1, 1});
}

} // namespace

void MOptionsScreen::valueText(const MOptions& o, int menu, int item, int player, char (&text)[32])
{
    // Emptied first, so an item that sets nothing below comes out blank and renderRow draws no
    // value for it.
    text[0] = '\0';
    if (menu == Input) {
        if (item == 1) {
            // The name may be built in this buffer; it cannot be text itself, as snprintf must not
            // copy a buffer onto itself.
            char number[32];
            std::snprintf(text, sizeof text, "%s", joystickTypeName(o.inputValues[player][1], number));
        }
        return;
    }
    if (menu == Team) {
        // teamLoseOnKO is checked before it indexes the table; a value outside 0 to 2 shows
        // nothing.
        if (item == 0)
            std::snprintf(text, sizeof text, "%i%%", o.team1VS2Life);
        else if (item == 1 && o.teamLoseOnKO >= 0 && o.teamLoseOnKO <= 2)
            std::snprintf(text, sizeof text, "%s", c_loseOnKO[o.teamLoseOnKO]);
        return;
    }
    switch (item) {
    case 0:
        // Up to 2 is Easy, 3 to 5 Medium and above that Hard, so 4 shows "Medium 4".
        std::snprintf(text, sizeof text, "%s %i",
                      o.difficulty <= 2   ? "Easy"
                      : o.difficulty <= 5 ? "Medium"
                                          : "Hard",
                      o.difficulty);
        break;
    case 1:
        std::snprintf(text, sizeof text, "%i%%", o.lifePercent);
        break;
    case 2:
        if (o.timeLimit == -1)
            std::snprintf(text, sizeof text, "None");
        else
            std::snprintf(text, sizeof text, "%i", o.timeLimit);
        break;
    case 3:
        if (o.speed == 0)
            std::snprintf(text, sizeof text, "Normal");
        else
            std::snprintf(text, sizeof text, o.speed > 0 ? "Fast %i" : "Slow %i", o.speed > 0 ? o.speed : -o.speed);
        break;
    case 4:
        volumeText(o.masterPercent, text);
        break;
    case 5:
        volumeText(o.wavPercent, text);
        break;
    case 6:
        volumeText(o.bgmPercent, text);
        break;
    case LoadSave:
        std::snprintf(text, sizeof text, o.loadSaveChoice == 1 ? "Save" : "Load");
        break;
    default:
        break;
    }
}

void MOptionsScreen::render(const MGameSystem& game, const MCommonLoop& loop, int layer)
{
    // Returns before skipDraw is looked at, so only the layer 0 pass uses up the skip.
    if (layer == 1) {
        renderTitle(game, 1);
        return;
    }
    // The frame after a menu change shows no panel.
    if (skipDraw) {
        skipDraw = false;
        return;
    }
    if (itemCount == 0)
        return;
    renderPanel(game, loop);
}

void MOptionsScreen::renderTitle(const MGameSystem& game, int layer) const
{
    const MMenuItem* item = game.motif ? &game.motif->optionScreen.title : nullptr;
    const char* title = c_menus[menu].title;
    if (item && item->kind != MMenuItem::None) {
        // An item of layer 0 shows in the layer 0 pass and one of any other layer in the layer 1
        // pass, never in both.
        if ((item->layer == 0) != (layer == 0))
            return;
        // The motif's record is const here, so this menu's title goes into a copy.
        MMenuItem shown = *item;
        shown.externalText = title;
        shown.update(game.sysExplods, game.motifSprites, game.motifAnimations, game.motifFonts, MPointF{0, 0},
                     MPointF{1, 1}, true);
        return;
    }
    // Without a title item from the motif, plain text is drawn in one pass only, so that it does
    // not appear twice.
    if (layer == 0)
        drawText(font, MGraphicsSystem::m_screenSize.width / 2, panelY - 30, 0, c_white, title);
}

void MOptionsScreen::renderPanel(const MGameSystem& game, const MCommonLoop& loop) const
{
    const MRect panel{panelX - marginWidth, panelY - 14, panelX + panelWidth + marginWidth, panelY + panelHeight};
    MGraphicsSystem::fillRectSub(panel, panelColour);
    MGraphicsSystem::drawStrokedRectSub(panel, borderColour);
    renderTitle(game, 0);
    const int columns = menu == Input ? 2 : 1;
    const int columnWidth = menu == Input ? valueColumn : panelWidth;
    const int level = barLevel(loop.frameCount);
    // With cursorMode 2 each player has a bar, otherwise only cursor[0] is drawn. Player 2's bar
    // moves to the second column in the input menu alone.
    for (int p = 0; p < (cursorMode == 2 ? 2 : 1); ++p) {
        const int x = panelX + (columns == 2 ? p * columnWidth : 0);
        const int y = panelY + c_menus[menu].rows[cursor[p]] * rowStep;
        MGraphicsSystem::fillRectAddAlpha(MRect{x - 2, y - 1, x + columnWidth + 1, y + lineHeight},
                                          mColor(unsigned(level), unsigned(level), unsigned(level)), 256, 256);
    }
    // The headings' baseline is panelY itself, while renderRow adds a line to a row's top, so they
    // stand a line higher than an item on row 0 would.
    if (menu == Input) {
        drawText(font, panelX, panelY, 1, c_heading, "PLAYER 1");
        drawText(font, panelX + columnWidth, panelY, 1, c_heading, "PLAYER 2");
    }
    for (int item = 0; item < itemCount; ++item)
        renderRow(game, item, panelY + c_menus[menu].rows[item] * rowStep);
    if (panelOpen)
        renderConfirmation(game);
}

void MOptionsScreen::renderRow(const MGameSystem& game, int item, int y) const
{
    const MenuLook& look = c_menus[menu];
    const int columns = menu == Input ? 2 : 1;
    const int columnWidth = menu == Input ? valueColumn : panelWidth;
    // Text positions are baselines: the row's top plus a line.
    const int baseline = y + lineHeight;
    for (int p = 0; p < columns; ++p) {
        const int x = panelX + p * columnWidth;
        // Both joystick items turn grey, value included, for the player whose joystick is off.
        const bool joystickRow = menu == Input && (item == 1 || item == 2);
        const MColor color = joystickRow && !game.joystickOn[p] ? c_switchedOff : c_white;
        drawText(font, x, baseline, 1, color, look.items[item]);
        const char* hint = look.hints[item];
        // The input menu shows its hints once, in the right column; the other menus have only
        // column 0.
        if (hint && (menu != Input || p == 1)) {
            const int after = font ? font->textWidth(look.items[item], -1) + charWidth : 0;
            drawText(font, x + after, baseline, 1, c_hint, hint);
        }
        char value[32];
        valueText(game.options, menu, item, p, value);
        if (value[0])
            drawText(font, x + columnWidth, baseline, -1, color, value);
    }
}

void MOptionsScreen::renderConfirmation(const MGameSystem& game) const
{
    const int centreX = panelX + panelWidth / 2;
    const int centreY = panelY + panelHeight / 2;
    // 28 character widths by 4 lines around the panel's centre: a charWidth of 8 and a lineHeight
    // of 10 give 224 by 40.
    const MRect box{centreX - 14 * charWidth, centreY - 2 * lineHeight, centreX + 14 * charWidth,
                    centreY + 2 * lineHeight};
    MGraphicsSystem::fillRectSub(box, panelColour);
    MGraphicsSystem::drawStrokedRectSub(box, borderColour);
    // The message depends on cursor[0], so the cursor must stay on the item that opened the panel
    // while panelOpen is set.
    if (cursor[0] == LoadSave) {
        drawText(font, centreX, centreY + lineHeight / 2, 0, c_white,
                 game.options.loadSaveChoice == 1 ? "Options Saved" : "Options Loaded");
        return;
    }
    drawText(font, centreX, centreY, 0, c_white, "Reset default values?");
    drawText(font, centreX - 4 * charWidth, centreY + lineHeight + rowGap, 0, answerYes ? c_dim : c_white, "No");
    drawText(font, centreX + 4 * charWidth, centreY + lineHeight + rowGap, 0, answerYes ? c_white : c_dim, "Yes");
}

} // namespace Engine
