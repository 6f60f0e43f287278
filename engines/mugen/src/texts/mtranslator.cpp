/*
 * Maps numeric ids to user interface texts and tool tips, translated where the text depends on the
 * language. A constant table, indexed by id, says for each text whether it is translated, shown
 * unchanged or borrowed from another id; small constexpr helpers build its rows. trText() reads
 * the row and follows a borrowed id by calling itself, and trToolTip() uses the row's own tip or
 * falls back on trText(). The table holds source strings only, and the translation is looked up on
 * each call, so text fetched after a language change comes out in the new language.
 */
#include "mtranslator.h"

#include <iterator>

namespace {

// How one id gets its text.
struct TextEntry
{
    // Selects the branch in trText() and with it the fields that count: Translated and Verbatim
    // read text, SameAs and LabelOf read source. A new kind needs its own case there, or its ids
    // would fall through to the empty string at the end.
    enum Kind {
        // Looked up by tr() with text and disambiguation together as the key, so two rows with the
        // same pair, such as ids 50 and 78 with "Group:", share one translation.
        Translated,
        // Shown as it stands in every language.
        Verbatim,
        // The text of `source`.
        SameAs,
        // The text of `source` followed by a colon.
        LabelOf,
    };

    // Has to be checked before the other fields are used, because the helpers fill the fields a
    // kind doesn't use with null or 0.
    Kind kind;
    // The untranslated source string, a literal that outlives the table. Null in SameAs and
    // LabelOf rows, which must not reach tr() or fromLatin1() with it.
    const char* text;
    // Second half of the translation key, for one source string that needs different translations
    // by use. Null except in rows built by disambiguated().
    const char* disambiguation;
    // An index into texts, read for SameAs and LabelOf only. The other kinds store 0 here, which
    // is also the real id of "New", so the value alone doesn't tell whether a row borrows its
    // text.
    unsigned source;
    // Null where the tool tip is the text.
    const char* toolTip;
};

// Gives the braced pair that QT_TRANSLATE_NOOP3 expands to a type to initialize, so that the macro
// can stand directly as the argument of disambiguated().
struct Disambiguated
{
    // The order of these two members is fixed by the macro, which puts the source string first and
    // the disambiguation second; swapping them would make the hint the displayed text.
    const char* text;
    const char* disambiguation;
};

// Builds a row with a translation of its own. Both arguments should be wrapped in
// QT_TRANSLATE_NOOP in the table: trText() and trToolTip() pass variables to tr(), which the
// extraction tool can't read, so the macro is what brings the literals into the translation files.
constexpr TextEntry text(const char* source, const char* toolTip = nullptr)
{
    // The initializers go by position in TextEntry: kind, text, disambiguation, source, toolTip.
    // Reordering the struct means changing each helper as well, since neighbouring pointers of the
    // same type could swap without an error.
    return {TextEntry::Translated, source, nullptr, 0, toolTip};
}

// For a text whose source string also occurs with another use. Id 276 is a plain "Start" and id
// 313 is "Start" with the hint "button", so translators see two entries and can word them
// differently.
constexpr TextEntry disambiguated(Disambiguated source)
{
    // No tool tip can be given here, so trToolTip() falls back on trText(), which keeps the
    // disambiguation in the lookup.
    return {TextEntry::Translated, source.text, source.disambiguation, 0, nullptr};
}

// For names and symbols that are the same in each language, such as "M.U.G.E.N. 1.1" or the key
// letters. The literal isn't wrapped in QT_TRANSLATE_NOOP, which keeps it out of the translation
// files.
constexpr TextEntry verbatim(const char* source)
{
    // The string is later decoded as Latin-1, so it should stay within that character set; a UTF-8
    // literal beyond ASCII would show one wrong character per byte.
    return {TextEntry::Verbatim, source, nullptr, 0, nullptr};
}

// Borrows the text of another id but can carry its own tool tip. Id 8 shows "Save" from id 2 with
// the tip "Save definitions", and id 21 shows the same "Save" with the tip "Save commands".
constexpr TextEntry sameAs(unsigned id, const char* toolTip = nullptr)
{
    // Stores the id and not the string, so a change to the source row's wording or kind reaches
    // the borrowing rows with no edit to them. If rows are inserted before the source, this number
    // has to be moved along.
    return {TextEntry::SameAs, nullptr, nullptr, id, toolTip};
}

// Derives a field label from a plain text, so that the word is translated once and the colon is
// added at run time. Id 247 borrows "Training" from id 279 and shows "Training:".
constexpr TextEntry labelOf(unsigned id)
{
    // The source should be a text without its own colon, as trText() appends one unconditionally.
    return {TextEntry::LabelOf, nullptr, nullptr, id, nullptr};
}

// Texts by id. An id that shows another id's text follows that id's translation.
const TextEntry texts[] = {
    text(QT_TRANSLATE_NOOP("MTranslator", "New")), // 0
    text(QT_TRANSLATE_NOOP("MTranslator", "Open")), // 1
    text(QT_TRANSLATE_NOOP("MTranslator", "Save")), // 2
    text(QT_TRANSLATE_NOOP("MTranslator", "Save as...")), // 3
    text(QT_TRANSLATE_NOOP("MTranslator", "Save as UTF-8")), // 4
    text(QT_TRANSLATE_NOOP("MTranslator", "Definitions")), // 5
    sameAs(0, QT_TRANSLATE_NOOP("MTranslator", "New definitions")), // 6
    sameAs(1, QT_TRANSLATE_NOOP("MTranslator", "Open definitions from a file")), // 7
    sameAs(2, QT_TRANSLATE_NOOP("MTranslator", "Save definitions")), // 8
    sameAs(3, QT_TRANSLATE_NOOP("MTranslator", "Save definitions as a new file")), // 9
    sameAs(4, QT_TRANSLATE_NOOP("MTranslator", "Save definitions with UTF-8 encoding")), // 10
    text(QT_TRANSLATE_NOOP("MTranslator", "Play")), // 11
    text(QT_TRANSLATE_NOOP("MTranslator", "Pause")), // 12
    text(QT_TRANSLATE_NOOP("MTranslator", "Stop")), // 13
    text(QT_TRANSLATE_NOOP("MTranslator", "Text mode")), // 14
    text(QT_TRANSLATE_NOOP("MTranslator", "New State controller")), // 15
    text(QT_TRANSLATE_NOOP("MTranslator", "Edit selected")), // 16
    text(QT_TRANSLATE_NOOP("MTranslator", "Delete selected")), // 17
    text(QT_TRANSLATE_NOOP("MTranslator", "Commands")), // 18
    sameAs(0, QT_TRANSLATE_NOOP("MTranslator", "New commands")), // 19
    sameAs(1, QT_TRANSLATE_NOOP("MTranslator", "Open commands from a file")), // 20
    sameAs(2, QT_TRANSLATE_NOOP("MTranslator", "Save commands")), // 21
    sameAs(3, QT_TRANSLATE_NOOP("MTranslator", "Save commands as a new file")), // 22
    sameAs(4, QT_TRANSLATE_NOOP("MTranslator", "Save commands with UTF-8 encoding")), // 23
    text(QT_TRANSLATE_NOOP("MTranslator", "States")), // 24
    text(QT_TRANSLATE_NOOP("MTranslator", "Constants")), // 25
    sameAs(0, QT_TRANSLATE_NOOP("MTranslator", "New states")), // 26
    sameAs(1, QT_TRANSLATE_NOOP("MTranslator", "Open states from a file")), // 27
    sameAs(2, QT_TRANSLATE_NOOP("MTranslator", "Save states")), // 28
    sameAs(3, QT_TRANSLATE_NOOP("MTranslator", "Save states as a new file")), // 29
    sameAs(4, QT_TRANSLATE_NOOP("MTranslator", "Save states with UTF-8 encoding")), // 30
    text(QT_TRANSLATE_NOOP("MTranslator", "View variable usage list")), // 31
    text(QT_TRANSLATE_NOOP("MTranslator", "Insert variable usage log")), // 32
    text(QT_TRANSLATE_NOOP("MTranslator", "PalFX editor"), QT_TRANSLATE_NOOP("MTranslator", "Open the PalFX editor")), // 33
    text(QT_TRANSLATE_NOOP("MTranslator", "Offset viewer"), QT_TRANSLATE_NOOP("MTranslator", "Open the Offset viewer")), // 34
    text(QT_TRANSLATE_NOOP("MTranslator", "Throw creator"), QT_TRANSLATE_NOOP("MTranslator", "Open the Throw creator")), // 35
    text(QT_TRANSLATE_NOOP("MTranslator", "Switch color count (32-256)"), QT_TRANSLATE_NOOP("MTranslator", "Switch the palette color count (32 to 256 or 256 to 32)")), // 36
    text(QT_TRANSLATE_NOOP("MTranslator", "Color picker"), QT_TRANSLATE_NOOP("MTranslator", "Enable the Color picker for quick selection")), // 37
    text(QT_TRANSLATE_NOOP("MTranslator", "Group:")), // 38
    text(QT_TRANSLATE_NOOP("MTranslator", "Index:")), // 39
    text(QT_TRANSLATE_NOOP("MTranslator", "Previous group"), QT_TRANSLATE_NOOP("MTranslator", "Previous group of palettes from the current")), // 40
    text(QT_TRANSLATE_NOOP("MTranslator", "Next group"), QT_TRANSLATE_NOOP("MTranslator", "Next group of palettes from the current")), // 41
    sameAs(0, QT_TRANSLATE_NOOP("MTranslator", "New animations")), // 42
    sameAs(1, QT_TRANSLATE_NOOP("MTranslator", "Open animations from a file")), // 43
    sameAs(2, QT_TRANSLATE_NOOP("MTranslator", "Save animations")), // 44
    sameAs(3, QT_TRANSLATE_NOOP("MTranslator", "Save animations as a new file")), // 45
    sameAs(4, QT_TRANSLATE_NOOP("MTranslator", "Save animations with UTF-8 encoding")), // 46
    text(QT_TRANSLATE_NOOP("MTranslator", "Apply transparency to all next frames")), // 47
    text(QT_TRANSLATE_NOOP("MTranslator", "Number:")), // 48
    text(QT_TRANSLATE_NOOP("MTranslator", "Name:")), // 49
    text(QT_TRANSLATE_NOOP("MTranslator", "Group:")), // 50
    text(QT_TRANSLATE_NOOP("MTranslator", "Index:")), // 51
    text(QT_TRANSLATE_NOOP("MTranslator", "Transparency:")), // 52
    text(QT_TRANSLATE_NOOP("MTranslator", "Source:")), // 53
    text(QT_TRANSLATE_NOOP("MTranslator", "Dest:")), // 54
    text(QT_TRANSLATE_NOOP("MTranslator", "Start loop in this frame")), // 55
    text(QT_TRANSLATE_NOOP("MTranslator", "Interpolate:")), // 56
    text(QT_TRANSLATE_NOOP("MTranslator", "Offset")), // 57
    text(QT_TRANSLATE_NOOP("MTranslator", "Blend")), // 58
    text(QT_TRANSLATE_NOOP("MTranslator", "Scale")), // 59
    text(QT_TRANSLATE_NOOP("MTranslator", "Angle")), // 60
    text(QT_TRANSLATE_NOOP("MTranslator", "None")), // 61
    text(QT_TRANSLATE_NOOP("MTranslator", "Addition")), // 62
    text(QT_TRANSLATE_NOOP("MTranslator", "Addition 50%")), // 63
    text(QT_TRANSLATE_NOOP("MTranslator", "Subtraction")), // 64
    text(QT_TRANSLATE_NOOP("MTranslator", "Switch Contact boxes to default"), QT_TRANSLATE_NOOP("MTranslator", "Switch all selected Contact boxes between regular and default")), // 65
    sameAs(0, QT_TRANSLATE_NOOP("MTranslator", "New sprites")), // 66
    sameAs(1, QT_TRANSLATE_NOOP("MTranslator", "Open sprites from a file")), // 67
    sameAs(2, QT_TRANSLATE_NOOP("MTranslator", "Save sprites")), // 68
    sameAs(3, QT_TRANSLATE_NOOP("MTranslator", "Save sprites as a new file")), // 69
    text(QT_TRANSLATE_NOOP("MTranslator", "Save image (aligned)..."), QT_TRANSLATE_NOOP("MTranslator", "Save one or more sprites as image files (aligned)...")), // 70
    text(QT_TRANSLATE_NOOP("MTranslator", "Delete group"), QT_TRANSLATE_NOOP("MTranslator", "Delete a group of sprites")), // 71
    text(QT_TRANSLATE_NOOP("MTranslator", "Rename group"), QT_TRANSLATE_NOOP("MTranslator", "Rename a group of sprites")), // 72
    text(QT_TRANSLATE_NOOP("MTranslator", "Alignment Tool"), QT_TRANSLATE_NOOP("MTranslator", "Open the Alignment Tool")), // 73
    text(QT_TRANSLATE_NOOP("MTranslator", "Image editor"), QT_TRANSLATE_NOOP("MTranslator", "Open the Image editor")), // 74
    text(QT_TRANSLATE_NOOP("MTranslator", "Export..."), QT_TRANSLATE_NOOP("MTranslator", "Export one or more sprites...")), // 75
    text(QT_TRANSLATE_NOOP("MTranslator", "Import..."), QT_TRANSLATE_NOOP("MTranslator", "Import one or more sprites from an 'Export' file...")), // 76
    text(QT_TRANSLATE_NOOP("MTranslator", "Name or comment:")), // 77
    text(QT_TRANSLATE_NOOP("MTranslator", "Group:")), // 78
    text(QT_TRANSLATE_NOOP("MTranslator", "Index:")), // 79
    text(QT_TRANSLATE_NOOP("MTranslator", "X axis:")), // 80
    text(QT_TRANSLATE_NOOP("MTranslator", "Y axis:")), // 81
    text(QT_TRANSLATE_NOOP("MTranslator", "Previous group"), QT_TRANSLATE_NOOP("MTranslator", "Previous group of sprites from the current")), // 82
    text(QT_TRANSLATE_NOOP("MTranslator", "Next group"), QT_TRANSLATE_NOOP("MTranslator", "Next group of sprites from the current")), // 83
    text(QT_TRANSLATE_NOOP("MTranslator", "Move 1px to the left"), QT_TRANSLATE_NOOP("MTranslator", "Move the sprite 1px to the left")), // 84
    text(QT_TRANSLATE_NOOP("MTranslator", "Move 1px up"), QT_TRANSLATE_NOOP("MTranslator", "Move the sprite 1px up")), // 85
    text(QT_TRANSLATE_NOOP("MTranslator", "Move 1px to the right"), QT_TRANSLATE_NOOP("MTranslator", "Move the sprite 1px to the right")), // 86
    text(QT_TRANSLATE_NOOP("MTranslator", "Move 1px down"), QT_TRANSLATE_NOOP("MTranslator", "Move the sprite 1px down")), // 87
    text(QT_TRANSLATE_NOOP("MTranslator", "Decompress on load"), QT_TRANSLATE_NOOP("MTranslator", "Decompress on load (M.U.G.E.N. 1.x only)")), // 88
    text(QT_TRANSLATE_NOOP("MTranslator", "Show transparency color"), QT_TRANSLATE_NOOP("MTranslator", "Display the current sprite without transparency")), // 89
    verbatim(""), // 90
    text(QT_TRANSLATE_NOOP("MTranslator", "OnionSkin"), QT_TRANSLATE_NOOP("MTranslator", "Enable OnionSkin")), // 91
    text(QT_TRANSLATE_NOOP("MTranslator", "Align with the guides (top, left)"), QT_TRANSLATE_NOOP("MTranslator", "Align the sprite with the guides (top, left)")), // 92
    text(QT_TRANSLATE_NOOP("MTranslator", "Align with the guides (top, right)"), QT_TRANSLATE_NOOP("MTranslator", "Align the sprite with the guides (top, right)")), // 93
    text(QT_TRANSLATE_NOOP("MTranslator", "Align with the guides (bottom, left)"), QT_TRANSLATE_NOOP("MTranslator", "Align the sprite with the guides (bottom, left)")), // 94
    text(QT_TRANSLATE_NOOP("MTranslator", "Align with the guides (bottom, right)"), QT_TRANSLATE_NOOP("MTranslator", "Align the sprite with the guides (bottom, right)")), // 95
    text(QT_TRANSLATE_NOOP("MTranslator", "Align with the guides (top, center)"), QT_TRANSLATE_NOOP("MTranslator", "Align the sprite with the guides (top, center)")), // 96
    text(QT_TRANSLATE_NOOP("MTranslator", "Align with the guides (bottom, center)"), QT_TRANSLATE_NOOP("MTranslator", "Align the sprite with the guides (bottom, center)")), // 97
    text(QT_TRANSLATE_NOOP("MTranslator", "Align with the guides (center, center)"), QT_TRANSLATE_NOOP("MTranslator", "Align the sprite with the guides (center, center)")), // 98
    text(QT_TRANSLATE_NOOP("MTranslator", "Align with the guides (center, left)"), QT_TRANSLATE_NOOP("MTranslator", "Align the sprite with the guides (center, left)")), // 99
    text(QT_TRANSLATE_NOOP("MTranslator", "Align with the guides (center, right)"), QT_TRANSLATE_NOOP("MTranslator", "Align the sprite with the guides (center, right)")), // 100
    sameAs(0, QT_TRANSLATE_NOOP("MTranslator", "New sounds")), // 101
    sameAs(1, QT_TRANSLATE_NOOP("MTranslator", "Open sounds from a file")), // 102
    sameAs(2, QT_TRANSLATE_NOOP("MTranslator", "Save sounds")), // 103
    sameAs(3, QT_TRANSLATE_NOOP("MTranslator", "Save sounds as a new file")), // 104
    sameAs(71, QT_TRANSLATE_NOOP("MTranslator", "Delete a group of sounds")), // 105
    sameAs(72, QT_TRANSLATE_NOOP("MTranslator", "Rename a group of sounds")), // 106
    sameAs(75, QT_TRANSLATE_NOOP("MTranslator", "Export one or more sounds...")), // 107
    sameAs(76, QT_TRANSLATE_NOOP("MTranslator", "Import one or more sounds from an 'Export' file...")), // 108
    sameAs(78), // 109
    sameAs(79), // 110
    sameAs(82, QT_TRANSLATE_NOOP("MTranslator", "Previous group of sounds from the current")), // 111
    sameAs(83, QT_TRANSLATE_NOOP("MTranslator", "Next group of sounds from the current")), // 112
    text(QT_TRANSLATE_NOOP("MTranslator", "Backgrounds")), // 113
    verbatim("X:"), // 114
    verbatim("Y:"), // 115
    verbatim("Mode:"), // 116
    text(QT_TRANSLATE_NOOP("MTranslator", "Add")), // 117
    text(QT_TRANSLATE_NOOP("MTranslator", "Remove")), // 118
    text(QT_TRANSLATE_NOOP("MTranslator", "Duplicate")), // 119
    sameAs(11), // 120
    sameAs(12), // 121
    sameAs(13), // 122
    text(QT_TRANSLATE_NOOP("MTranslator", "Type:")), // 123
    sameAs(49), // 124
    text(QT_TRANSLATE_NOOP("MTranslator", "Animation:")), // 125
    text(QT_TRANSLATE_NOOP("MTranslator", "ID:")), // 126
    text(QT_TRANSLATE_NOOP("MTranslator", "Layer:")), // 127
    text(QT_TRANSLATE_NOOP("MTranslator", "Link to previous")), // 128
    text(QT_TRANSLATE_NOOP("MTranslator", "Masked")), // 129
    text(QT_TRANSLATE_NOOP("MTranslator", "Start:")), // 130
    text(QT_TRANSLATE_NOOP("MTranslator", "Start X:")), // 131
    text(QT_TRANSLATE_NOOP("MTranslator", "Start Y:")), // 132
    text(QT_TRANSLATE_NOOP("MTranslator", "Delta:")), // 133
    text(QT_TRANSLATE_NOOP("MTranslator", "Delta X:")), // 134
    text(QT_TRANSLATE_NOOP("MTranslator", "Delta Y:")), // 135
    text(QT_TRANSLATE_NOOP("MTranslator", "Velocity:")), // 136
    text(QT_TRANSLATE_NOOP("MTranslator", "Velocity X:")), // 137
    text(QT_TRANSLATE_NOOP("MTranslator", "Velocity Y:")), // 138
    text(QT_TRANSLATE_NOOP("MTranslator", "Tile:")), // 139
    text(QT_TRANSLATE_NOOP("MTranslator", "Tile X:")), // 140
    text(QT_TRANSLATE_NOOP("MTranslator", "Tile Y:")), // 141
    text(QT_TRANSLATE_NOOP("MTranslator", "Spacing:")), // 142
    text(QT_TRANSLATE_NOOP("MTranslator", "Spacing X:")), // 143
    text(QT_TRANSLATE_NOOP("MTranslator", "Spacing Y:")), // 144
    text(QT_TRANSLATE_NOOP("MTranslator", "Sprite:")), // 145
    text(QT_TRANSLATE_NOOP("MTranslator", "Group:")), // 146
    text(QT_TRANSLATE_NOOP("MTranslator", "Index:")), // 147
    text(QT_TRANSLATE_NOOP("MTranslator", "Sprite Group:")), // 148
    text(QT_TRANSLATE_NOOP("MTranslator", "Sprite Index:")), // 149
    sameAs(52), // 150
    sameAs(53), // 151
    sameAs(54), // 152
    text(QT_TRANSLATE_NOOP("MTranslator", "Sine (x-axis):")), // 153
    text(QT_TRANSLATE_NOOP("MTranslator", "Sine (y-axis):")), // 154
    text(QT_TRANSLATE_NOOP("MTranslator", "Amplitude:")), // 155
    text(QT_TRANSLATE_NOOP("MTranslator", "Period:")), // 156
    text(QT_TRANSLATE_NOOP("MTranslator", "Offset:")), // 157
    text(QT_TRANSLATE_NOOP("MTranslator", "Scale:")), // 158
    text(QT_TRANSLATE_NOOP("MTranslator", "Scale start:")), // 159
    sameAs(131), // 160
    sameAs(132), // 161
    text(QT_TRANSLATE_NOOP("MTranslator", "Scale delta:")), // 162
    sameAs(134), // 163
    sameAs(135), // 164
    text(QT_TRANSLATE_NOOP("MTranslator", "Zoom delta:")), // 165
    text(QT_TRANSLATE_NOOP("MTranslator", "Window:")), // 166
    text(QT_TRANSLATE_NOOP("MTranslator", "Window left:")), // 167
    text(QT_TRANSLATE_NOOP("MTranslator", "Window top:")), // 168
    text(QT_TRANSLATE_NOOP("MTranslator", "Window right:")), // 169
    text(QT_TRANSLATE_NOOP("MTranslator", "Window bottom:")), // 170
    text(QT_TRANSLATE_NOOP("MTranslator", "Window mode:")), // 171
    text(QT_TRANSLATE_NOOP("MTranslator", "Full screen (disabled)")), // 172
    text(QT_TRANSLATE_NOOP("MTranslator", "Top left (normal)")), // 173
    text(QT_TRANSLATE_NOOP("MTranslator", "Top center (mask)")), // 174
    text(QT_TRANSLATE_NOOP("MTranslator", "Left:")), // 175
    text(QT_TRANSLATE_NOOP("MTranslator", "Top:")), // 176
    text(QT_TRANSLATE_NOOP("MTranslator", "Right:")), // 177
    text(QT_TRANSLATE_NOOP("MTranslator", "Bottom:")), // 178
    text(QT_TRANSLATE_NOOP("MTranslator", "Window delta:")), // 179
    text(QT_TRANSLATE_NOOP("MTranslator", "Window delta X:")), // 180
    text(QT_TRANSLATE_NOOP("MTranslator", "Window delta Y:")), // 181
    text(QT_TRANSLATE_NOOP("MTranslator", "Prallax mode:")), // 182
    text(QT_TRANSLATE_NOOP("MTranslator", "Width (centered)")), // 183
    text(QT_TRANSLATE_NOOP("MTranslator", "Width (x axis aligned)")), // 184
    text(QT_TRANSLATE_NOOP("MTranslator", "X scale (pre-projected)")), // 185
    text(QT_TRANSLATE_NOOP("MTranslator", "Y scale:")), // 186
    text(QT_TRANSLATE_NOOP("MTranslator", "Y scale start:")), // 187
    text(QT_TRANSLATE_NOOP("MTranslator", "Y scale delta:")), // 188
    text(QT_TRANSLATE_NOOP("MTranslator", "Default")), // 189
    text(QT_TRANSLATE_NOOP("MTranslator", "Null")), // 190
    text(QT_TRANSLATE_NOOP("MTranslator", "Normal")), // 191
    text(QT_TRANSLATE_NOOP("MTranslator", "Animation")), // 192
    text(QT_TRANSLATE_NOOP("MTranslator", "Parallax")), // 193
    text(QT_TRANSLATE_NOOP("MTranslator", "Dummy")), // 194
    text(QT_TRANSLATE_NOOP("MTranslator", "Controllers")), // 195
    text(QT_TRANSLATE_NOOP("MTranslator", "Enable")), // 196
    text(QT_TRANSLATE_NOOP("MTranslator", "Visible")), // 197
    text(QT_TRANSLATE_NOOP("MTranslator", "Set position")), // 198
    text(QT_TRANSLATE_NOOP("MTranslator", "Add position")), // 199
    text(QT_TRANSLATE_NOOP("MTranslator", "Set velocity")), // 200
    text(QT_TRANSLATE_NOOP("MTranslator", "Add velocity")), // 201
    text(QT_TRANSLATE_NOOP("MTranslator", "Sine (x-axis)")), // 202
    text(QT_TRANSLATE_NOOP("MTranslator", "Sine (y-axis)")), // 203
    text(QT_TRANSLATE_NOOP("MTranslator", "IDs:")), // 204
    text(QT_TRANSLATE_NOOP("MTranslator", "Start time:")), // 205
    text(QT_TRANSLATE_NOOP("MTranslator", "End time:")), // 206
    text(QT_TRANSLATE_NOOP("MTranslator", "Loop time:")), // 207
    text(QT_TRANSLATE_NOOP("MTranslator", "Time:")), // 208
    sameAs(130), // 209
    text(QT_TRANSLATE_NOOP("MTranslator", "End:")), // 210
    text(QT_TRANSLATE_NOOP("MTranslator", "Loop:")), // 211
    text(QT_TRANSLATE_NOOP("MTranslator", "Enabled")), // 212
    text(QT_TRANSLATE_NOOP("MTranslator", "Add definition")), // 213
    text(QT_TRANSLATE_NOOP("MTranslator", "Remove definition")), // 214
    sameAs(117), // 215
    sameAs(118), // 216
    text(QT_TRANSLATE_NOOP("MTranslator", "Stage")), // 217
    sameAs(114), // 218
    sameAs(115), // 219
    text(QT_TRANSLATE_NOOP("MTranslator", "Width:")), // 220
    text(QT_TRANSLATE_NOOP("MTranslator", "Height:")), // 221
    text(QT_TRANSLATE_NOOP("MTranslator", "Local coord:")), // 222
    text(QT_TRANSLATE_NOOP("MTranslator", "Local width:")), // 223
    text(QT_TRANSLATE_NOOP("MTranslator", "Local height:")), // 224
    text(QT_TRANSLATE_NOOP("MTranslator", "High resolution")), // 225
    text(QT_TRANSLATE_NOOP("MTranslator", "Auto turn")), // 226
    text(QT_TRANSLATE_NOOP("MTranslator", "Reset BGs each Round")), // 227
    sameAs(158), // 228
    text(QT_TRANSLATE_NOOP("MTranslator", "Scale X:")), // 229
    text(QT_TRANSLATE_NOOP("MTranslator", "Scale Y:")), // 230
    text(QT_TRANSLATE_NOOP("MTranslator", "System Screens")), // 231
    text(QT_TRANSLATE_NOOP("MTranslator", "Title")), // 232
    text(QT_TRANSLATE_NOOP("MTranslator", "Select")), // 233
    text(QT_TRANSLATE_NOOP("MTranslator", "Select (Team Mode)")), // 234
    text(QT_TRANSLATE_NOOP("MTranslator", "Versus")), // 235
    text(QT_TRANSLATE_NOOP("MTranslator", "Options")), // 236
    text(QT_TRANSLATE_NOOP("MTranslator", "Victory")), // 237
    text(QT_TRANSLATE_NOOP("MTranslator", "Continue")), // 238
    text(QT_TRANSLATE_NOOP("MTranslator", "Win")), // 239
    text(QT_TRANSLATE_NOOP("MTranslator", "Survival Results")), // 240
    text(QT_TRANSLATE_NOOP("MTranslator", "Engine directory:")), // 241
    text(QT_TRANSLATE_NOOP("MTranslator", "Match:")), // 242
    text(QT_TRANSLATE_NOOP("MTranslator", "Enemy:")), // 243
    text(QT_TRANSLATE_NOOP("MTranslator", "Draw debug info")), // 244
    text(QT_TRANSLATE_NOOP("MTranslator", "Rounds:")), // 245
    text(QT_TRANSLATE_NOOP("MTranslator", "Round time:")), // 246
    labelOf(279), // 247
    text(QT_TRANSLATE_NOOP("MTranslator", "Dummy control:")), // 248
    text(QT_TRANSLATE_NOOP("MTranslator", "Guard mode:")), // 249
    text(QT_TRANSLATE_NOOP("MTranslator", "Dummy mode:")), // 250
    text(QT_TRANSLATE_NOOP("MTranslator", "Distance:")), // 251
    text(QT_TRANSLATE_NOOP("MTranslator", "Buttom Jam:")), // 252
    text(QT_TRANSLATE_NOOP("MTranslator", "AI level:")), // 253
    text(QT_TRANSLATE_NOOP("MTranslator", "Screen:")), // 254
    text(QT_TRANSLATE_NOOP("MTranslator", "Self")), // 255
    text(QT_TRANSLATE_NOOP("MTranslator", "Random")), // 256
    text(QT_TRANSLATE_NOOP("MTranslator", "Cooperative")), // 257
    text(QT_TRANSLATE_NOOP("MTranslator", "AI")), // 258
    text(QT_TRANSLATE_NOOP("MTranslator", "Manual")), // 259
    text(QT_TRANSLATE_NOOP("MTranslator", "None")), // 260
    text(QT_TRANSLATE_NOOP("MTranslator", "Auto")), // 261
    text(QT_TRANSLATE_NOOP("MTranslator", "Stand")), // 262
    text(QT_TRANSLATE_NOOP("MTranslator", "Crouch")), // 263
    text(QT_TRANSLATE_NOOP("MTranslator", "Jump")), // 264
    text(QT_TRANSLATE_NOOP("MTranslator", "W Jump")), // 265
    text(QT_TRANSLATE_NOOP("MTranslator", "Any")), // 266
    text(QT_TRANSLATE_NOOP("MTranslator", "Close")), // 267
    text(QT_TRANSLATE_NOOP("MTranslator", "Medium")), // 268
    text(QT_TRANSLATE_NOOP("MTranslator", "Far")), // 269
    verbatim("A"), // 270
    verbatim("B"), // 271
    verbatim("C"), // 272
    verbatim("X"), // 273
    verbatim("Y"), // 274
    verbatim("Z"), // 275
    text(QT_TRANSLATE_NOOP("MTranslator", "Start")), // 276
    text(QT_TRANSLATE_NOOP("MTranslator", "Mode:")), // 277
    text(QT_TRANSLATE_NOOP("MTranslator", "Versus")), // 278
    text(QT_TRANSLATE_NOOP("MTranslator", "Training")), // 279
    text(QT_TRANSLATE_NOOP("MTranslator", "Menu")), // 280
    text(QT_TRANSLATE_NOOP("MTranslator", "Continue")), // 281
    text(QT_TRANSLATE_NOOP("MTranslator", "Victory")), // 282
    text(QT_TRANSLATE_NOOP("MTranslator", "Win")), // 283
    text(QT_TRANSLATE_NOOP("MTranslator", "Survival Results")), // 284
    text(QT_TRANSLATE_NOOP("MTranslator", "Explod mode:")), // 285
    text(QT_TRANSLATE_NOOP("MTranslator", "Engine's default")), // 286
    verbatim("M.U.G.E.N. 1.0"), // 287
    verbatim("M.U.G.E.N. 1.1"), // 288
    verbatim("Velmora"), // 289
    text(QT_TRANSLATE_NOOP("MTranslator", "Player's version")), // 290
    text(QT_TRANSLATE_NOOP("MTranslator", "Name:")), // 291
    text(QT_TRANSLATE_NOOP("MTranslator", "Display name:")), // 292
    text(QT_TRANSLATE_NOOP("MTranslator", "Version date:")), // 293
    text(QT_TRANSLATE_NOOP("MTranslator", "Engine version:")), // 294
    text(QT_TRANSLATE_NOOP("MTranslator", "Author:")), // 295
    text(QT_TRANSLATE_NOOP("MTranslator", "Local coordinates:")), // 296
    text(QT_TRANSLATE_NOOP("MTranslator", "Palette order:")), // 297
    text(QT_TRANSLATE_NOOP("MTranslator", "Sprites:")), // 298
    text(QT_TRANSLATE_NOOP("MTranslator", "Animations:")), // 299
    text(QT_TRANSLATE_NOOP("MTranslator", "Commands:")), // 300
    text(QT_TRANSLATE_NOOP("MTranslator", "Constants:")), // 301
    text(QT_TRANSLATE_NOOP("MTranslator", "Common states:")), // 302
    text(QT_TRANSLATE_NOOP("MTranslator", "Sounds:")), // 303
    text(QT_TRANSLATE_NOOP("MTranslator", "States:")), // 304
    text(QT_TRANSLATE_NOOP("MTranslator", "AI:")), // 305
    text(QT_TRANSLATE_NOOP("MTranslator", "Intro:")), // 306
    text(QT_TRANSLATE_NOOP("MTranslator", "Ending:")), // 307
    text(QT_TRANSLATE_NOOP("MTranslator", "Files:")), // 308
    text(QT_TRANSLATE_NOOP("MTranslator", "Additional states:")), // 309
    text(QT_TRANSLATE_NOOP("MTranslator", "Palettes:")), // 310
    text(QT_TRANSLATE_NOOP("MTranslator", "Arcade:")), // 311
    text(QT_TRANSLATE_NOOP("MTranslator", "Palette key map:")), // 312
    disambiguated(QT_TRANSLATE_NOOP3("MTranslator", "Start", "button")), // 313
    text(QT_TRANSLATE_NOOP("MTranslator", "Palette no:")), // 314
    verbatim("1.0"), // 315
    verbatim("1.1"), // 316
    verbatim("vel0.1.0"), // 317
};

// Taken from the array's type, so it is known at compile time and follows the table when rows are
// added. It is the bound for ids in both lookups.
constexpr unsigned TextCount = std::size(texts);
// The position of a row is its id, and the numbers in the trailing comments are not checked. This
// catches a row lost or added by accident, but not two rows swapped. New texts belong at the end,
// with this number raised; a row inserted in the middle would shift the later ids, including those
// that sameAs() and labelOf() refer to.
static_assert(TextCount == 318, "ids 0 to 317");

} // namespace

// Loads no texts: the table is constant data of this file, the same for any object of the class.
MTranslator::MTranslator() = default;

MTranslator::~MTranslator() = default;

// Gives access to one shared object, built on the first call; later calls return the same address.
// C++ makes that first construction safe when several threads arrive together.
MTranslator* MTranslator::instance()
{
    // Being a function static, it exists from the first use on, whatever the order in which other
    // files initialize their globals, and is destroyed at program exit.
    static MTranslator translator;
    // Ownership stays here: the object isn't on the heap, so a caller must not delete the pointer.
    return &translator;
}

// Resolves an id to its displayed text. The result is a fresh string in the language active at the
// time of the call, so a widget that keeps it must ask again after the language changes.
QString MTranslator::trText(unsigned id) const
{
    // Ids run from 0 to 317. Anything above gives an empty string instead of a read past the
    // table, and so does a negative int passed by a caller, which becomes a large unsigned value.
    // The recursive calls below go through this check too.
    if (id >= TextCount)
        return {};
    const TextEntry& entry = texts[id];
    // There is no default case, which lets compilers that warn about unhandled enumerators point
    // here when a Kind is added.
    switch (entry.kind) {
    case TextEntry::Translated:
        // For rows made by text() the disambiguation is null, the same as leaving the argument
        // out. The source strings are marked with the context "MTranslator", and a lookup in
        // another context would miss their translations. Where no translation is found, tr()
        // returns the source string itself.
        return tr(entry.text, entry.disambiguation);
    case TextEntry::Verbatim:
        // Bypasses the translation lookup, so a translation file can't change these texts even if
        // it contains the same string.
        return QString::fromLatin1(entry.text);
    case TextEntry::SameAs:
        // Calls trText() rather than tr(), so that the source's own kind decides: id 218 points to
        // id 114, a Verbatim row, and yields "X:" untranslated. The rows as they stand point to
        // Translated or Verbatim ones, so the recursion ends after one step; rows that pointed at
        // each other would recurse without end.
        return trText(entry.source);
    case TextEntry::LabelOf:
        // The colon is added after translation, so its place and form are the same in each
        // language. If the source id were out of range, the result would be the colon alone.
        return trText(entry.source) + QLatin1Char(':');
    }
    // Not reached for the four kinds, as each case returns. It gives the function a defined result
    // should kind ever hold another value, which the language allows for an enum.
    return {};
}

// Finds the tool tip of an id: its own if the row has one, otherwise the displayed text. Id 33
// gives "Open the PalFX editor", while id 0 has no tip and gives "New".
QString MTranslator::trToolTip(unsigned id) const
{
    // The range test must come first: the && then skips the table access for an id above 317. Tips
    // are looked up without a disambiguation, even in a row that has one for its text.
    if (id < TextCount && texts[id].toolTip)
        return tr(texts[id].toolTip);
    // Serves both a row without a tip and an id out of range, which trText() turns into an empty
    // string. A borrowing row without a tip gets its source's text here, not its source's tip: id
    // 109 ends as "Group:" from id 78, and id 247 as "Training:".
    return trText(id);
}
