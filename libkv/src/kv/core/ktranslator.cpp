/*
 * Turns numeric ids into translated user interface texts and tool tips. The English source strings
 * sit in constant tables in this file, where QT_TRANSLATE_NOOP marks them for extraction, and the
 * translation itself is looked up when a text is asked for. A text request checks the range,
 * follows alias rows until it reaches an id with its own string, and passes that string to tr. A
 * tool tip request searches the tip table first and falls back to the plain text of the same id.
 * Both searches are binary, so the alias and tip tables must stay sorted by id.
 */
#include "ktranslator.h"

#include <algorithm>
#include <iterator>

namespace KV {
namespace {

// Number of text slots; the ids run from 0 to 294. The array below takes its size from this
// constant, so an extra string without a higher count fails to compile, while a count that is too
// high silently fills the tail with null pointers. An id is simply the position in the array: a
// string inserted in the middle would shift the ids after it and break the alias rows, the tip
// rows and callers that use those numbers. New texts therefore go at the end, together with a
// raised count.
constexpr unsigned TextCount = 295;

// Texts by id; null where the id is an alias.
const char* const texts[TextCount] = {
    QT_TRANSLATE_NOOP("KTranslator", "System"), // 0
    QT_TRANSLATE_NOOP("KTranslator", "System default"), // 1
    QT_TRANSLATE_NOOP("KTranslator", "Baltic"), // 2
    QT_TRANSLATE_NOOP("KTranslator", "Central European"), // 3
    QT_TRANSLATE_NOOP("KTranslator", "Chinese (Simplified)"), // 4
    QT_TRANSLATE_NOOP("KTranslator", "Chinese (Traditional)"), // 5
    QT_TRANSLATE_NOOP("KTranslator", "Cyrillic"), // 6
    QT_TRANSLATE_NOOP("KTranslator", "Hebrew"), // 7
    QT_TRANSLATE_NOOP("KTranslator", "Japanese"), // 8
    QT_TRANSLATE_NOOP("KTranslator", "Korean"), // 9
    QT_TRANSLATE_NOOP("KTranslator", "Latin/Arabic"), // 10
    QT_TRANSLATE_NOOP("KTranslator", "Latin/Baltic"), // 11
    QT_TRANSLATE_NOOP("KTranslator", "Latin/Bengali"), // 12
    QT_TRANSLATE_NOOP("KTranslator", "Latin/Celtic"), // 13
    QT_TRANSLATE_NOOP("KTranslator", "Latin/Cyrillic"), // 14
    QT_TRANSLATE_NOOP("KTranslator", "Latin/Devanagari"), // 15
    QT_TRANSLATE_NOOP("KTranslator", "Latin/Eastern European"), // 16
    QT_TRANSLATE_NOOP("KTranslator", "Latin/Greek"), // 17
    QT_TRANSLATE_NOOP("KTranslator", "Latin/Gujarati"), // 18
    QT_TRANSLATE_NOOP("KTranslator", "Latin/Gurmukhī"), // 19
    QT_TRANSLATE_NOOP("KTranslator", "Latin/Hebrew"), // 20
    QT_TRANSLATE_NOOP("KTranslator", "Latin/Kannada"), // 21
    QT_TRANSLATE_NOOP("KTranslator", "Latin/Malayalam"), // 22
    QT_TRANSLATE_NOOP("KTranslator", "Latin/Nordic"), // 23
    QT_TRANSLATE_NOOP("KTranslator", "Latin/North European"), // 24
    QT_TRANSLATE_NOOP("KTranslator", "Latin/Odia"), // 25
    QT_TRANSLATE_NOOP("KTranslator", "Latin/South European"), // 26
    QT_TRANSLATE_NOOP("KTranslator", "Latin/South-Eastern European"), // 27
    QT_TRANSLATE_NOOP("KTranslator", "Latin/Tamil"), // 28
    QT_TRANSLATE_NOOP("KTranslator", "Latin/Telugu"), // 29
    QT_TRANSLATE_NOOP("KTranslator", "Latin/Thai"), // 30
    QT_TRANSLATE_NOOP("KTranslator", "Latin/Turkish"), // 31
    QT_TRANSLATE_NOOP("KTranslator", "Latin/Western European"), // 32
    QT_TRANSLATE_NOOP("KTranslator", "Modern Greek"), // 33
    QT_TRANSLATE_NOOP("KTranslator", "Tamil"), // 34
    QT_TRANSLATE_NOOP("KTranslator", "Unicode"), // 35
    QT_TRANSLATE_NOOP("KTranslator", "Vietnamese"), // 36
    QT_TRANSLATE_NOOP("KTranslator", "Western European"), // 37
    QT_TRANSLATE_NOOP("KTranslator", "Unknown"), // 38
    QT_TRANSLATE_NOOP("KTranslator", "Estonian, Latvian, Lithuanian, Latgalian, (also supports Polish, Slovene, Swedish, Finnish, Norwegian, Danish, German, English, Rotokas, Hawaiian, Niuean, Samoan, Tokelauan, Tongan, Tuvaluan)"), // 39
    QT_TRANSLATE_NOOP("KTranslator", "Czech, Polish, Slovak, Hungarian, Slovene, Serbo-Croatian (Latin script), Montenegrin, Romanian (before 1993 spelling reform), Gagauz, Rotokas, Albanian, English, German, Luxembourgish"), // 40
    QT_TRANSLATE_NOOP("KTranslator", "Chinese (Simplified)"), // 41
    QT_TRANSLATE_NOOP("KTranslator", "Chinese (Traditional)"), // 42
    QT_TRANSLATE_NOOP("KTranslator", "Chinese (Traditional) - Hong Kong"), // 43
    QT_TRANSLATE_NOOP("KTranslator", "Russian, Ukrainian, Belarusian, Bulgarian, Serbian Cyrillic, Bosnian Cyrillic, Macedonian, Rotokas, Rusyn, English"), // 44
    QT_TRANSLATE_NOOP("KTranslator", "Russian, Bulgarian"), // 45
    QT_TRANSLATE_NOOP("KTranslator", "Russian, Bulgarian, Ukrainian"), // 46
    QT_TRANSLATE_NOOP("KTranslator", "Russian, Belarusian, Bulgarian, Ukrainian"), // 47
    QT_TRANSLATE_NOOP("KTranslator", "Japanese"), // 48
    QT_TRANSLATE_NOOP("KTranslator", "Korean"), // 49
    QT_TRANSLATE_NOOP("KTranslator", "Arabic"), // 50
    QT_TRANSLATE_NOOP("KTranslator", "Arabic, Persian, Urdu, English, French (except capital letters with diacritics)"), // 51
    QT_TRANSLATE_NOOP("KTranslator", "Baltic languages"), // 52
    QT_TRANSLATE_NOOP("KTranslator", "Irish, Manx, Scottish Gaelic, Welsh, Cornish, Breton, English"), // 53
    QT_TRANSLATE_NOOP("KTranslator", "Russian, Bulgarian, Belarusian, Macedonian, Serbian, Ukrainian (partial)"), // 54
    QT_TRANSLATE_NOOP("KTranslator", "Albanian, Bosnian, Croatian, Czech, German (missing uppercase ẞ), Hungarian, Polish, Rotokas, Serbian Latin, Slovak, Slovene, Upper Sorbian, Lower Sorbian, Turkmen"), // 55
    QT_TRANSLATE_NOOP("KTranslator", "Greek, English"), // 56
    QT_TRANSLATE_NOOP("KTranslator", "Hebrew, English"), // 57
    QT_TRANSLATE_NOOP("KTranslator", "Nordic languages"), // 58
    QT_TRANSLATE_NOOP("KTranslator", "Estonian, Latvian, Lithuanian, Greenlandic, Sámi"), // 59
    QT_TRANSLATE_NOOP("KTranslator", "Maltese, Esperanto, Turkish, English, German"), // 60
    QT_TRANSLATE_NOOP("KTranslator", "Albanian, Gaj's Latin alphabet (Croatian, Bosnian, Serbian), Hungarian, Polish, Romanian, Slovene (also French, German, Italian, Irish)"), // 61
    QT_TRANSLATE_NOOP("KTranslator", "Thai, English"), // 62
    QT_TRANSLATE_NOOP("KTranslator", "Turkish, English"), // 63
    QT_TRANSLATE_NOOP("KTranslator", "Afrikaans, Albanian, Breton, Catalan, Danish, Dutch, English, Estonian, Faroese, Finnish, French, Galician, German (missing uppercase ẞ), Icelandic, Irish, Italian, Latin, Luxembourgish, Malay, Norwegian, Occitan, Portuguese, Rhaeto-Romanic, Rotokas, Scottish Gaelic"), // 64
    QT_TRANSLATE_NOOP("KTranslator", "Greek, English, mathematical usage"), // 65
    QT_TRANSLATE_NOOP("KTranslator", "Tamil"), // 66
    QT_TRANSLATE_NOOP("KTranslator", "Any language"), // 67
    QT_TRANSLATE_NOOP("KTranslator", "Vietnamese, English, French, German, Spanish, Danish, Norwegian, Swedish, Finnish, Irish, Albanian, Luxembourgish, Tswana. With combining diacritics: Estonian, Italian, Portuguese, Yoruba, Guarani, Igbo, Nauruan, Devanagari transliteration"), // 68
    QT_TRANSLATE_NOOP("KTranslator", "Italian, Spanish, Portuguese, French, German, Dutch, English, Danish, Swedish, Norwegian, Icelandic"), // 69
    QT_TRANSLATE_NOOP("KTranslator", "Bengali script"), // 70
    QT_TRANSLATE_NOOP("KTranslator", "Devanagari script"), // 71
    QT_TRANSLATE_NOOP("KTranslator", "Gujarati script"), // 72
    QT_TRANSLATE_NOOP("KTranslator", "Kannada script"), // 73
    QT_TRANSLATE_NOOP("KTranslator", "Malayalam script"), // 74
    QT_TRANSLATE_NOOP("KTranslator", "Odia script"), // 75
    QT_TRANSLATE_NOOP("KTranslator", "Gurmukhī script"), // 76
    QT_TRANSLATE_NOOP("KTranslator", "Telugu script"), // 77
    QT_TRANSLATE_NOOP("KTranslator", "No document."), // 78
    QT_TRANSLATE_NOOP("KTranslator", "Reload"), // 79
    QT_TRANSLATE_NOOP("KTranslator", "Do you want to reload the file using the specified encoding?\nThis will make the editor display characters using this encoding, otherwise characters will remain unchanged and only saved using this encoding."), // 80
    QT_TRANSLATE_NOOP("KTranslator", "Code toolbar"), // 81
    QT_TRANSLATE_NOOP("KTranslator", "Centralize origin"), // 82
    QT_TRANSLATE_NOOP("KTranslator", "Main cross"), // 83
    QT_TRANSLATE_NOOP("KTranslator", "Secondary cross"), // 84
    QT_TRANSLATE_NOOP("KTranslator", "Extra cross"), // 85
    QT_TRANSLATE_NOOP("KTranslator", "Rulers"), // 86
    QT_TRANSLATE_NOOP("KTranslator", "Guide lines"), // 87
    QT_TRANSLATE_NOOP("KTranslator", "Attack Box"), // 88
    QT_TRANSLATE_NOOP("KTranslator", "Collision Box"), // 89
    QT_TRANSLATE_NOOP("KTranslator", "Code snippets"), // 90
    QT_TRANSLATE_NOOP("KTranslator", "Insert code snippet"), // 91
    QT_TRANSLATE_NOOP("KTranslator", "New code snippet"), // 92
    QT_TRANSLATE_NOOP("KTranslator", "Edit code snippet"), // 93
    QT_TRANSLATE_NOOP("KTranslator", "Code"), // 94
    QT_TRANSLATE_NOOP("KTranslator", "Go to line..."), // 95
    QT_TRANSLATE_NOOP("KTranslator", "Previous syntax error"), // 96
    QT_TRANSLATE_NOOP("KTranslator", "Next syntax error"), // 97
    QT_TRANSLATE_NOOP("KTranslator", "Previous deprecation"), // 98
    QT_TRANSLATE_NOOP("KTranslator", "Next deprecation"), // 99
    QT_TRANSLATE_NOOP("KTranslator", "Comment/Uncomment selection"), // 100
    QT_TRANSLATE_NOOP("KTranslator", "Fold all code blocks"), // 101
    QT_TRANSLATE_NOOP("KTranslator", "Unfold all coded blocks"), // 102
    QT_TRANSLATE_NOOP("KTranslator", "Auto-indent selection"), // 103
    QT_TRANSLATE_NOOP("KTranslator", "Auto-format selection"), // 104
    QT_TRANSLATE_NOOP("KTranslator", "Encoding"), // 105
    QT_TRANSLATE_NOOP("KTranslator", "New"), // 106
    QT_TRANSLATE_NOOP("KTranslator", "Open"), // 107
    QT_TRANSLATE_NOOP("KTranslator", "Save"), // 108
    QT_TRANSLATE_NOOP("KTranslator", "Save as..."), // 109
    QT_TRANSLATE_NOOP("KTranslator", "Palettes"), // 110
    QT_TRANSLATE_NOOP("KTranslator", "Clear"), // 111
    QT_TRANSLATE_NOOP("KTranslator", "Clear all unused"), // 112
    QT_TRANSLATE_NOOP("KTranslator", "Add"), // 113
    QT_TRANSLATE_NOOP("KTranslator", "Delete"), // 114
    QT_TRANSLATE_NOOP("KTranslator", "Remove all duplicates"), // 115
    QT_TRANSLATE_NOOP("KTranslator", "Change..."), // 116
    QT_TRANSLATE_NOOP("KTranslator", "Save as..."), // 117
    QT_TRANSLATE_NOOP("KTranslator", "Remap"), // 118
    QT_TRANSLATE_NOOP("KTranslator", "Undo"), // 119
    QT_TRANSLATE_NOOP("KTranslator", "Redo"), // 120
    QT_TRANSLATE_NOOP("KTranslator", "Exchange position of selected colors"), // 121
    QT_TRANSLATE_NOOP("KTranslator", "Sets the color of the selected slots"), // 122
    QT_TRANSLATE_NOOP("KTranslator", "Apply to the sprites"), // 123
    QT_TRANSLATE_NOOP("KTranslator", "Previous palette"), // 124
    QT_TRANSLATE_NOOP("KTranslator", "Next palette"), // 125
    QT_TRANSLATE_NOOP("KTranslator", "Open palette"), // 126
    QT_TRANSLATE_NOOP("KTranslator", "Save current palette"), // 127
    QT_TRANSLATE_NOOP("KTranslator", "Animations"), // 128
    QT_TRANSLATE_NOOP("KTranslator", "Edit code"), // 129
    QT_TRANSLATE_NOOP("KTranslator", "Add"), // 130
    QT_TRANSLATE_NOOP("KTranslator", "Delete"), // 131
    QT_TRANSLATE_NOOP("KTranslator", "Duplicate"), // 132
    QT_TRANSLATE_NOOP("KTranslator", "Edit animation code"), // 133
    QT_TRANSLATE_NOOP("KTranslator", "Save as animated GIF..."), // 134
    QT_TRANSLATE_NOOP("KTranslator", "Play"), // 135
    QT_TRANSLATE_NOOP("KTranslator", "Stop"), // 136
    QT_TRANSLATE_NOOP("KTranslator", "Move 1px to the left"), // 137
    QT_TRANSLATE_NOOP("KTranslator", "Move 1px up"), // 138
    QT_TRANSLATE_NOOP("KTranslator", "Move 1px to the right"), // 139
    QT_TRANSLATE_NOOP("KTranslator", "Move 1px down"), // 140
    QT_TRANSLATE_NOOP("KTranslator", "Add frame"), // 141
    QT_TRANSLATE_NOOP("KTranslator", "Delete frame"), // 142
    QT_TRANSLATE_NOOP("KTranslator", "Add Attack box"), // 143
    QT_TRANSLATE_NOOP("KTranslator", "Add Collision box"), // 144
    QT_TRANSLATE_NOOP("KTranslator", "Delete selected Contact boxes"), // 145
    QT_TRANSLATE_NOOP("KTranslator", "Delete all Contact boxes"), // 146
    QT_TRANSLATE_NOOP("KTranslator", "Delete all Contact boxes of current animation"), // 147
    QT_TRANSLATE_NOOP("KTranslator", "Switch Contact box type"), // 148
    QT_TRANSLATE_NOOP("KTranslator", "Copy Contact boxes of previous frame"), // 149
    QT_TRANSLATE_NOOP("KTranslator", "Use these Contact boxes in all other instances of this frame"), // 150
    QT_TRANSLATE_NOOP("KTranslator", "Optimize"), // 151
    QT_TRANSLATE_NOOP("KTranslator", "Export..."), // 152
    QT_TRANSLATE_NOOP("KTranslator", "Import..."), // 153
    QT_TRANSLATE_NOOP("KTranslator", "Import from another project..."), // 154
    QT_TRANSLATE_NOOP("KTranslator", "Apply time to all next frames"), // 155
    QT_TRANSLATE_NOOP("KTranslator", "Apply flip to all next frames"), // 156
    QT_TRANSLATE_NOOP("KTranslator", "Apply offset to all next frames"), // 157
    QT_TRANSLATE_NOOP("KTranslator", "Apply scale to all next frames"), // 158
    QT_TRANSLATE_NOOP("KTranslator", "Alignment Tool"), // 159
    QT_TRANSLATE_NOOP("KTranslator", "Frames:"), // 160
    QT_TRANSLATE_NOOP("KTranslator", "X axis:"), // 161
    QT_TRANSLATE_NOOP("KTranslator", "Y axis:"), // 162
    QT_TRANSLATE_NOOP("KTranslator", "Flip:"), // 163
    QT_TRANSLATE_NOOP("KTranslator", "None"), // 164
    QT_TRANSLATE_NOOP("KTranslator", "Vertically"), // 165
    QT_TRANSLATE_NOOP("KTranslator", "Horizontally"), // 166
    QT_TRANSLATE_NOOP("KTranslator", "Both"), // 167
    QT_TRANSLATE_NOOP("KTranslator", "X scale:"), // 168
    QT_TRANSLATE_NOOP("KTranslator", "Y scale:"), // 169
    QT_TRANSLATE_NOOP("KTranslator", "Angle:"), // 170
    QT_TRANSLATE_NOOP("KTranslator", "Time:"), // 171
    QT_TRANSLATE_NOOP("KTranslator", "Previous animation"), // 172
    QT_TRANSLATE_NOOP("KTranslator", "Next animation"), // 173
    QT_TRANSLATE_NOOP("KTranslator", "Previous frame"), // 174
    QT_TRANSLATE_NOOP("KTranslator", "Next frame"), // 175
    QT_TRANSLATE_NOOP("KTranslator", "OnionSkin"), // 176
    QT_TRANSLATE_NOOP("KTranslator", "Find animation"), // 177
    QT_TRANSLATE_NOOP("KTranslator", "Sprites"), // 178
    QT_TRANSLATE_NOOP("KTranslator", "Previous sprite"), // 179
    QT_TRANSLATE_NOOP("KTranslator", "Next sprite"), // 180
    QT_TRANSLATE_NOOP("KTranslator", "Move canvas"), // 181
    QT_TRANSLATE_NOOP("KTranslator", "Move selection"), // 182
    QT_TRANSLATE_NOOP("KTranslator", "Rectangle selection"), // 183
    QT_TRANSLATE_NOOP("KTranslator", "Free selection"), // 184
    QT_TRANSLATE_NOOP("KTranslator", "Magic Wand"), // 185
    QT_TRANSLATE_NOOP("KTranslator", "Color picker"), // 186
    QT_TRANSLATE_NOOP("KTranslator", "Pen"), // 187
    QT_TRANSLATE_NOOP("KTranslator", "Eraser"), // 188
    QT_TRANSLATE_NOOP("KTranslator", "Remap pen"), // 189
    QT_TRANSLATE_NOOP("KTranslator", "Paint bucket"), // 190
    QT_TRANSLATE_NOOP("KTranslator", "Normal"), // 191
    nullptr, // 192: as 113
    QT_TRANSLATE_NOOP("KTranslator", "Multiply"), // 193
    QT_TRANSLATE_NOOP("KTranslator", "Screen"), // 194
    QT_TRANSLATE_NOOP("KTranslator", "Overlay"), // 195
    QT_TRANSLATE_NOOP("KTranslator", "Darken"), // 196
    QT_TRANSLATE_NOOP("KTranslator", "Lighten"), // 197
    QT_TRANSLATE_NOOP("KTranslator", "Color Dodge"), // 198
    QT_TRANSLATE_NOOP("KTranslator", "Color Burn"), // 199
    QT_TRANSLATE_NOOP("KTranslator", "Hard Light"), // 200
    QT_TRANSLATE_NOOP("KTranslator", "Soft Light"), // 201
    QT_TRANSLATE_NOOP("KTranslator", "Difference"), // 202
    QT_TRANSLATE_NOOP("KTranslator", "Exclusion"), // 203
    QT_TRANSLATE_NOOP("KTranslator", "Layers"), // 204
    QT_TRANSLATE_NOOP("KTranslator", "Add"), // 205
    QT_TRANSLATE_NOOP("KTranslator", "Delete"), // 206
    QT_TRANSLATE_NOOP("KTranslator", "Duplicate"), // 207
    QT_TRANSLATE_NOOP("KTranslator", "Merge visible"), // 208
    QT_TRANSLATE_NOOP("KTranslator", "Merge all"), // 209
    QT_TRANSLATE_NOOP("KTranslator", "Save visible as sprites"), // 210
    QT_TRANSLATE_NOOP("KTranslator", "Play"), // 211
    nullptr, // 212: as 114
    QT_TRANSLATE_NOOP("KTranslator", "Change image..."), // 213
    QT_TRANSLATE_NOOP("KTranslator", "Save image changes"), // 214
    QT_TRANSLATE_NOOP("KTranslator", "Save image..."), // 215
    QT_TRANSLATE_NOOP("KTranslator", "Play layers"), // 216
    QT_TRANSLATE_NOOP("KTranslator", "Crop image"), // 217
    nullptr, // 218: as 132
    nullptr, // 219: as 152
    nullptr, // 220: as 153
    nullptr, // 221: as 154
    QT_TRANSLATE_NOOP("KTranslator", "Switch to the frame's sprite"), // 222
    QT_TRANSLATE_NOOP("KTranslator", "Original"), // 223
    QT_TRANSLATE_NOOP("KTranslator", "Image"), // 224
    QT_TRANSLATE_NOOP("KTranslator", "Properties"), // 225
    QT_TRANSLATE_NOOP("KTranslator", "Resize"), // 226
    QT_TRANSLATE_NOOP("KTranslator", "Rotation"), // 227
    QT_TRANSLATE_NOOP("KTranslator", "Rotate"), // 228
    QT_TRANSLATE_NOOP("KTranslator", "Flip horizontally"), // 229
    QT_TRANSLATE_NOOP("KTranslator", "Flip vertically"), // 230
    QT_TRANSLATE_NOOP("KTranslator", "Split channels"), // 231
    QT_TRANSLATE_NOOP("KTranslator", "Select"), // 232
    QT_TRANSLATE_NOOP("KTranslator", "All"), // 233
    QT_TRANSLATE_NOOP("KTranslator", "Deselect"), // 234
    QT_TRANSLATE_NOOP("KTranslator", "Invert"), // 235
    QT_TRANSLATE_NOOP("KTranslator", "Switch to the sprite palette"), // 236
    QT_TRANSLATE_NOOP("KTranslator", "Sounds"), // 237
    nullptr, // 238: as 192
    nullptr, // 239: as 212
    QT_TRANSLATE_NOOP("KTranslator", "Change sound..."), // 240
    QT_TRANSLATE_NOOP("KTranslator", "Save sound as..."), // 241
    QT_TRANSLATE_NOOP("KTranslator", "Resample"), // 242
    nullptr, // 243: as 218
    nullptr, // 244: as 135
    QT_TRANSLATE_NOOP("KTranslator", "Play with loop"), // 245
    QT_TRANSLATE_NOOP("KTranslator", "Pause"), // 246
    nullptr, // 247: as 136
    nullptr, // 248: as 152
    nullptr, // 249: as 153
    nullptr, // 250: as 154
    QT_TRANSLATE_NOOP("KTranslator", "Previous sound"), // 251
    nullptr, // 252: as 232
    QT_TRANSLATE_NOOP("KTranslator", "Next sound"), // 253
    nullptr, // 254: as 233
    nullptr, // 255: as 234
    QT_TRANSLATE_NOOP("KTranslator", "Remove selected"), // 256
    QT_TRANSLATE_NOOP("KTranslator", "Fill silence"), // 257
    QT_TRANSLATE_NOOP("KTranslator", "Fade in"), // 258
    QT_TRANSLATE_NOOP("KTranslator", "Fade out"), // 259
    QT_TRANSLATE_NOOP("KTranslator", "Save changes"), // 260
    QT_TRANSLATE_NOOP("KTranslator", "Discard changes"), // 261
    QT_TRANSLATE_NOOP("KTranslator", "Effects"), // 262
    QT_TRANSLATE_NOOP("KTranslator", "Selection:"), // 263
    QT_TRANSLATE_NOOP("KTranslator", "Start:"), // 264
    QT_TRANSLATE_NOOP("KTranslator", "End:"), // 265
    QT_TRANSLATE_NOOP("KTranslator", "Selection start:"), // 266
    QT_TRANSLATE_NOOP("KTranslator", "Selection end:"), // 267
    QT_TRANSLATE_NOOP("KTranslator", "Current sample:"), // 268
    QT_TRANSLATE_NOOP("KTranslator", "Move view offset"), // 269
    QT_TRANSLATE_NOOP("KTranslator", "Zoom"), // 270
    QT_TRANSLATE_NOOP("KTranslator", "Free selection"), // 271
    QT_TRANSLATE_NOOP("KTranslator", "Move selection"), // 272
    QT_TRANSLATE_NOOP("KTranslator", "Horizontal resizer"), // 273
    QT_TRANSLATE_NOOP("KTranslator", "Vertical resizer"), // 274
    QT_TRANSLATE_NOOP("KTranslator", "Wave draw tool"), // 275
    QT_TRANSLATE_NOOP("KTranslator", "Organizer"), // 276
    QT_TRANSLATE_NOOP("KTranslator", "Move one position up"), // 277
    QT_TRANSLATE_NOOP("KTranslator", "Move one position down"), // 278
    QT_TRANSLATE_NOOP("KTranslator", "Move ten positions up"), // 279
    QT_TRANSLATE_NOOP("KTranslator", "Move ten positions down"), // 280
    QT_TRANSLATE_NOOP("KTranslator", "Move to the top"), // 281
    QT_TRANSLATE_NOOP("KTranslator", "Move to the bottom"), // 282
    QT_TRANSLATE_NOOP("KTranslator", "Organize automatically"), // 283
    QT_TRANSLATE_NOOP("KTranslator", "Sprite explorer"), // 284
    QT_TRANSLATE_NOOP("KTranslator", "Add selected to the current animation"), // 285
    QT_TRANSLATE_NOOP("KTranslator", "Add all to the current animation"), // 286
    QT_TRANSLATE_NOOP("KTranslator", "New animation with selected"), // 287
    QT_TRANSLATE_NOOP("KTranslator", "New animation with all"), // 288
    QT_TRANSLATE_NOOP("KTranslator", "Add selected as layers"), // 289
    QT_TRANSLATE_NOOP("KTranslator", "Add all as layers"), // 290
    QT_TRANSLATE_NOOP("KTranslator", "Add selected as layers (aligned)"), // 291
    QT_TRANSLATE_NOOP("KTranslator", "Add all as layers (aligned)"), // 292
    QT_TRANSLATE_NOOP("KTranslator", "Save selected images"), // 293
    QT_TRANSLATE_NOOP("KTranslator", "Emulator"), // 294
};

// One redirect from an id to the id whose text it shows. It lets two ids share a label and still
// have different tool tips: 113 and 192 both read "Add", but the tip of 113 speaks of palettes and
// that of 192 of sprites. Rows must stay in ascending order of id, because they are found by
// binary search, and a row in the wrong place could be missed. The ids listed are exactly the null
// slots of the text array, so a change to one of the two needs the matching change to the other.
struct Alias {
    // The id being redirected, and the search key of the row. It must be below TextCount, since
    // the range check in trText comes before the alias search and would reject a larger id before
    // its row is seen. If the slot in the text array also held a string, that string would not be
    // shown, because the alias is tried first.
    unsigned id;
    // The id to show instead. It may itself be an alias: 238 leads to 192, which leads to 113.
    // Every row at present points to a lower id, so following targets always comes to an end. A
    // row that pointed to itself, or a pair that pointed to each other, would make trText call
    // itself without end, so keeping targets lower than ids is a simple way to rule that out.
    unsigned target;
};

// Ids that show the text of another id, by id.
const Alias aliases[] = {
    {192, 113},
    {212, 114},
    {218, 132},
    {219, 152},
    {220, 153},
    {221, 154},
    {238, 192},
    {239, 212},
    {243, 218},
    {244, 135},
    {247, 136},
    {248, 152},
    {249, 153},
    {250, 154},
    {252, 232},
    {254, 233},
    {255, 234},
};

// A longer description for an id, kept apart from the label because many ids have none. An id
// without a row is normal and needs no placeholder: 90 is absent, so its tip is its label, "Code
// snippets". Rows must stay in ascending order of id for the binary search. If an id were listed
// twice, the first row would be used and the second never shown.
struct ToolTip {
    // Search key of the row, matched against the id exactly as the caller gave it, before aliases
    // are considered. That is why alias ids such as 192, 212 and 238 can have rows of their own
    // here.
    unsigned id;
    // Untranslated source text, pointing to a string literal that lives as long as the program, so
    // nothing has to free it. The macro around it leaves the plain string and marks it for the
    // translation tools. The context named in the macro has to agree with the one tr uses,
    // otherwise the translation is not found and the English text appears.
    const char* text;
};

// Tool tips by id.
const ToolTip toolTips[] = {
    {81, QT_TRANSLATE_NOOP("KTranslator", "Show/Hide the code toolbar in all code editors")},
    {82, QT_TRANSLATE_NOOP("KTranslator", "Place the origin at the center of the workspace")},
    {83, QT_TRANSLATE_NOOP("KTranslator", "Show/Hide the main cross")},
    {84, QT_TRANSLATE_NOOP("KTranslator", "Show/Hide the secondary cross")},
    {85, QT_TRANSLATE_NOOP("KTranslator", "Show/Hide the extra cross")},
    {86, QT_TRANSLATE_NOOP("KTranslator", "Show/Hide the Rulers")},
    {87, QT_TRANSLATE_NOOP("KTranslator", "Show/Hide the Guide lines")},
    {88, QT_TRANSLATE_NOOP("KTranslator", "Show/Hide the Attack contact boxes")},
    {89, QT_TRANSLATE_NOOP("KTranslator", "Show/Hide the Collision contact boxes")},
    {91, QT_TRANSLATE_NOOP("KTranslator", "Insert the current code snippet")},
    {92, QT_TRANSLATE_NOOP("KTranslator", "Create a new code snippet")},
    {93, QT_TRANSLATE_NOOP("KTranslator", "Edit the current code snippet")},
    {95, QT_TRANSLATE_NOOP("KTranslator", "Go to the specifed line")},
    {96, QT_TRANSLATE_NOOP("KTranslator", "Go to the previous syntax error")},
    {97, QT_TRANSLATE_NOOP("KTranslator", "Go to the next syntax error")},
    {98, QT_TRANSLATE_NOOP("KTranslator", "Go to the previous deprecation")},
    {99, QT_TRANSLATE_NOOP("KTranslator", "Go to the next deprecation")},
    {100, QT_TRANSLATE_NOOP("KTranslator", "Comment/Uncomment all selected lines")},
    {103, QT_TRANSLATE_NOOP("KTranslator", "Auto-indent selected lines")},
    {104, QT_TRANSLATE_NOOP("KTranslator", "Auto-format selected lines")},
    {105, QT_TRANSLATE_NOOP("KTranslator", "Selects the file encoding")},
    {111, QT_TRANSLATE_NOOP("KTranslator", "Remove all palettes")},
    {112, QT_TRANSLATE_NOOP("KTranslator", "Remove all unused palettes")},
    {113, QT_TRANSLATE_NOOP("KTranslator", "Add one or more palettes")},
    {114, QT_TRANSLATE_NOOP("KTranslator", "Remove the current palette")},
    {115, QT_TRANSLATE_NOOP("KTranslator", "Remove all duplicate palettes")},
    {116, QT_TRANSLATE_NOOP("KTranslator", "Define new colors to the palette from a file...")},
    {117, QT_TRANSLATE_NOOP("KTranslator", "Save the palette as a file...")},
    {118, QT_TRANSLATE_NOOP("KTranslator", "Open the palette Remap tool")},
    {123, QT_TRANSLATE_NOOP("KTranslator", "Apply the current palette to the specified sprites")},
    {126, QT_TRANSLATE_NOOP("KTranslator", "Open palette from a file...")},
    {127, QT_TRANSLATE_NOOP("KTranslator", "Save current palette to a new file...")},
    {129, QT_TRANSLATE_NOOP("KTranslator", "Edit animation code in code editor")},
    {130, QT_TRANSLATE_NOOP("KTranslator", "Add a new animation")},
    {131, QT_TRANSLATE_NOOP("KTranslator", "Remove the current animation")},
    {132, QT_TRANSLATE_NOOP("KTranslator", "Duplicate the current animation")},
    {133, QT_TRANSLATE_NOOP("KTranslator", "Edit the code of current animation")},
    {134, QT_TRANSLATE_NOOP("KTranslator", "Save the current animation as an animated GIF...")},
    {135, QT_TRANSLATE_NOOP("KTranslator", "Play the current animation")},
    {136, QT_TRANSLATE_NOOP("KTranslator", "Stop the animation")},
    {137, QT_TRANSLATE_NOOP("KTranslator", "Move the sprite 1px to the left")},
    {138, QT_TRANSLATE_NOOP("KTranslator", "Move the sprite 1px up")},
    {139, QT_TRANSLATE_NOOP("KTranslator", "Move the sprite 1px to the right")},
    {140, QT_TRANSLATE_NOOP("KTranslator", "Move the sprite 1px down")},
    {141, QT_TRANSLATE_NOOP("KTranslator", "Add a new frame in the animation")},
    {142, QT_TRANSLATE_NOOP("KTranslator", "Remove the current frame")},
    {143, QT_TRANSLATE_NOOP("KTranslator", "Enable/disable the drawing mode for Attack contact box")},
    {144, QT_TRANSLATE_NOOP("KTranslator", "Enable/disable the drawing mode for Collision contact box")},
    {145, QT_TRANSLATE_NOOP("KTranslator", "Remove all selected Contact boxes")},
    {146, QT_TRANSLATE_NOOP("KTranslator", "Remove all Contact boxes of current frame")},
    {147, QT_TRANSLATE_NOOP("KTranslator", "Remove all Contact boxs of current animation")},
    {148, QT_TRANSLATE_NOOP("KTranslator", "Switch type of all selected Contact boxes")},
    {149, QT_TRANSLATE_NOOP("KTranslator", "Copy all Contact boxes of previous frame")},
    {151, QT_TRANSLATE_NOOP("KTranslator", "Optimize animation code")},
    {152, QT_TRANSLATE_NOOP("KTranslator", "Export one or more animations to file system...")},
    {153, QT_TRANSLATE_NOOP("KTranslator", "Import one or more animations from file system...")},
    {154, QT_TRANSLATE_NOOP("KTranslator", "Import one or more animations from another opened project...")},
    {176, QT_TRANSLATE_NOOP("KTranslator", "Enable OnionSkin")},
    {179, QT_TRANSLATE_NOOP("KTranslator", "Previous sprite")},
    {180, QT_TRANSLATE_NOOP("KTranslator", "Next sprite")},
    {192, QT_TRANSLATE_NOOP("KTranslator", "Add one or more sprites")},
    {205, QT_TRANSLATE_NOOP("KTranslator", "Add a new layer")},
    {206, QT_TRANSLATE_NOOP("KTranslator", "Remove the current layer")},
    {207, QT_TRANSLATE_NOOP("KTranslator", "Duplicate the current layer")},
    {208, QT_TRANSLATE_NOOP("KTranslator", "Merge all visible layers into one")},
    {209, QT_TRANSLATE_NOOP("KTranslator", "Merge all layers into one")},
    {212, QT_TRANSLATE_NOOP("KTranslator", "Remove the current sprite")},
    {213, QT_TRANSLATE_NOOP("KTranslator", "Change the image of the sprite from a file...")},
    {214, QT_TRANSLATE_NOOP("KTranslator", "Save changes on current sprite")},
    {215, QT_TRANSLATE_NOOP("KTranslator", "Save one or more sprites as image files...")},
    {217, QT_TRANSLATE_NOOP("KTranslator", "Remove free borders from the current sprite")},
    {218, QT_TRANSLATE_NOOP("KTranslator", "Duplicate the current sprite")},
    {219, QT_TRANSLATE_NOOP("KTranslator", "Export one or more sprites to file system...")},
    {220, QT_TRANSLATE_NOOP("KTranslator", "Import one or more sprites from file system...")},
    {221, QT_TRANSLATE_NOOP("KTranslator", "Import one or more sprites from another opened project...")},
    {222, QT_TRANSLATE_NOOP("KTranslator", "Switch to the sprite of the current frame")},
    {223, QT_TRANSLATE_NOOP("KTranslator", "Split the viewport with the Original size at left")},
    {225, QT_TRANSLATE_NOOP("KTranslator", "Canvas properties (format and size)")},
    {226, QT_TRANSLATE_NOOP("KTranslator", "Resize all layers")},
    {228, QT_TRANSLATE_NOOP("KTranslator", "Rotate all layers")},
    {229, QT_TRANSLATE_NOOP("KTranslator", "Flip all layers horizontally")},
    {230, QT_TRANSLATE_NOOP("KTranslator", "Flip all layers vertically")},
    {231, QT_TRANSLATE_NOOP("KTranslator", "Split the RGB channels of the current sprite as separate sprites")},
    {233, QT_TRANSLATE_NOOP("KTranslator", "Select the entire canvas")},
    {234, QT_TRANSLATE_NOOP("KTranslator", "Clear any selection")},
    {235, QT_TRANSLATE_NOOP("KTranslator", "Invert the current selection")},
    {236, QT_TRANSLATE_NOOP("KTranslator", "Switch the current palette to the palette of the sprite")},
    {238, QT_TRANSLATE_NOOP("KTranslator", "Add one or more sounds")},
    {239, QT_TRANSLATE_NOOP("KTranslator", "Remove the current sound")},
    {240, QT_TRANSLATE_NOOP("KTranslator", "Change the current sound from a file...")},
    {241, QT_TRANSLATE_NOOP("KTranslator", "Save the sound as WAV...")},
    {242, QT_TRANSLATE_NOOP("KTranslator", "Resample one or more sounds")},
    {243, QT_TRANSLATE_NOOP("KTranslator", "Duplicate the current sound")},
    {244, QT_TRANSLATE_NOOP("KTranslator", "Play the current sound")},
    {245, QT_TRANSLATE_NOOP("KTranslator", "Play the current sound with infinite loop")},
    {247, QT_TRANSLATE_NOOP("KTranslator", "Stop the sound")},
    {248, QT_TRANSLATE_NOOP("KTranslator", "Export one or more sounds to file system...")},
    {249, QT_TRANSLATE_NOOP("KTranslator", "Import one or more sounds from file system...")},
    {250, QT_TRANSLATE_NOOP("KTranslator", "Import one or more sounds from another opened project...")},
};

// Binary search shared by the alias and tip tables. It works for any row type with an id member
// that compares with unsigned, and the row type is deduced from the pointers that std::begin and
// std::end give for an array. The range must be sorted by ascending id; this is not checked here,
// and an unsorted table would make some ids seem absent. The result points into the table itself,
// so it stays valid for as long as the table does and must not be deleted. Null means that the id
// has no row.
template <typename Entry>
const Entry* findEntry(const Entry* begin, const Entry* end, unsigned id)
{
    // Finds the first row whose id is not less than the one wanted. The comparison takes the row
    // first and the key second, which is the order std::lower_bound calls it with;
    // std::upper_bound would pass them the other way round. The key is a bare number, so no dummy
    // row has to be built for the search.
    const Entry* found =
        std::lower_bound(begin, end, id, [](const Entry& entry, unsigned key) { return entry.id < key; });
    // The search gives the place where the id would belong, not proof that it is there, so both
    // tests are needed. For id 213 in the alias table it stops at the row for 218, the ids differ,
    // and the result is null. For id 256, which is past the last row, 255, it returns end. The
    // test against end must come first, because end points past the array and reading its id would
    // be undefined behaviour.
    return found != end && found->id == id ? found : nullptr;
}

} // namespace
} // namespace KV

// Has no tables to load: the texts, aliases and tips are constants at file level and are shared
// rather than copied into the object. No setup call is therefore needed between getting the
// instance and asking for a text.
KTranslator::KTranslator() = default;

// Runs for the shared instance when the program ends normally, as with other function-level static
// objects. The strings in the tables are literals and need no release here. Texts already handed
// out are QString values of their own and do not depend on this object staying alive.
KTranslator::~KTranslator() = default;

// Gives access to the one shared translator, which is created on the first call. Callers get a
// plain pointer but no ownership: the object has static storage, so deleting it would be an error.
// Repeated calls return the same address, so the pointer may be kept while the program runs.
KTranslator* KTranslator::instance()
{
    // A static local is built when control first reaches this line, which avoids depending on the
    // order in which globals of different source files are initialised. Since C++11 the language
    // also guarantees that threads arriving here together build it once, with the others waiting
    // until it is ready. It is destroyed at exit, in reverse order of construction among static
    // objects, so code that runs late in shutdown should not count on it.
    static KTranslator translator;
    // The address is never null, so callers need no check before using it.
    return &translator;
}

// Returns the label of an id in the current language. Nothing is cached: tr is asked on each call,
// so a call made after another translator has been installed gives the new language, while strings
// fetched earlier keep the old one and must be fetched again. The class is in the global namespace
// and the tables are in an unnamed namespace inside KV, which is why the body needs the using
// directive. The method calls itself to resolve aliases, and trToolTip relies on it as its
// fallback.
QString KTranslator::trText(unsigned id) const
{
    using namespace KV;
    // Keeps the array access below in bounds: 294 is the last id accepted, and 295 gives an empty
    // string. One comparison is enough because the id is unsigned; a caller that passes -1 ends up
    // with a very large number, which is rejected here too. The check runs again for alias
    // targets, since they come back through this method, so a target out of range would give an
    // empty string rather than a bad read.
    if (id >= TextCount)
        return {};
    // Must come before the array is read, because the slot of an alias holds null. Calling the
    // method again, rather than reading the target's slot directly, is what makes chains work. For
    // 238 the row gives 192, the next call finds the row for 192 and goes to 113, and the third
    // call finds no row and uses slot 113, "Add". Reading slot 192 straight away would have found
    // null.
    if (const Alias* alias = findEntry(std::begin(aliases), std::end(aliases), id))
        return trText(alias->target);
    // Reached for ids in range that have no alias row, whose slots all hold a string. The lookup
    // goes by the text and not by the id, so ids with the same source string, such as 113, 130 and
    // 205 with "Add", share one translation and cannot be translated differently. Changing the
    // English wording also changes the lookup key, so existing translations of the old wording no
    // longer apply. When no translation is found, tr returns the source string.
    return tr(texts[id]);
}

// Returns the longer description of an id, or its label if there is none, so an id with a label
// gives a usable tip even without a row. It needs no range check of its own: the search copes with
// any number, and an id such as 300 finds no row, goes on to trText and comes back as an empty
// string.
QString KTranslator::trToolTip(unsigned id) const
{
    using namespace KV;
    // The search uses the caller's id and does not follow aliases first. For 238 this gives "Add
    // one or more sounds"; resolving the alias beforehand would end at 113 and give the tip about
    // palettes instead.
    if (const ToolTip* tip = findEntry(std::begin(toolTips), std::end(toolTips), id))
        return tr(tip->text);
    // Passes on the original id, so an alias without a tip shows its target's label and not its
    // target's tip. For example, 254 has no row here and is an alias of 233: the result is "All",
    // although 233 has the tip "Select the entire canvas". If an alias should show a fuller tip,
    // it needs its own row in the tip table.
    return trText(id);
}
