/*
 * Turns the text of a hit attribute into a bit mask by reading it once from left to right. The
 * leading state letters are combined first; each comma after them must introduce a class letter
 * with an optional type letter, whose mask is added. Letter case is ignored throughout. For "SC,
 * NA, SA" the states give 1 | 2, NA adds 8 and SA adds 16, so the result is 27.
 */
#include "hitattributes.h"

#include <cctype>

namespace Engine {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t'; }

int stateBit(char c)
{
    switch (std::toupper(static_cast<unsigned char>(c))) {
    case 'S':
        return AttrStand;
    case 'C':
        return AttrCrouch;
    case 'A':
        return AttrAir;
    default:
        return 0;
    }
}

// The masks of one class letter: attack, throw, projectile; 0 for no class.
int classShift(char c)
{
    switch (std::toupper(static_cast<unsigned char>(c))) {
    case 'N':
        return 1;
    case 'S':
        return 2;
    case 'H':
        return 3;
    case 'A':
        return 4;
    default:
        return 0;
    }
}

// cls is an index from classShift and must be 0 to 4. Index 4 holds the three classes of a row
// together, such as 8 | 16 | 32 = 56. A type of 0 falls to the default, so a lone "N" gives 8 | 64
// | 512 = 584.
int attackMask(int cls, char type)
{
    static const int attack[] = {0, AttrNormalAttack, AttrSpecialAttack, AttrHyperAttack, 56};
    static const int thrown[] = {0, AttrNormalThrow, AttrSpecialThrow, AttrHyperThrow, 448};
    static const int projectile[] = {0, AttrNormalProjectile, AttrSpecialProjectile, AttrHyperProjectile, 3584};
    switch (std::toupper(static_cast<unsigned char>(type))) {
    case 'A':
        return attack[cls];
    case 'T':
        return thrown[cls];
    case 'P':
        return projectile[cls];
    default:
        return attack[cls] | thrown[cls] | projectile[cls];
    }
}

bool endsElement(char c)
{
    return !(std::isalnum(static_cast<unsigned char>(c)) || c == '_');
}

} // namespace

int parseHitDefAttr(const char* text, const char** end)
{
    const char* p = text;
    int bits = 0;
    while (std::isalpha(static_cast<unsigned char>(*p))) {
        const int bit = stateBit(*p++);
        if (!bit)
            return -1;
        bits |= bit;
    }
    while (isSpace(*p))
        ++p;
    // State letters alone are a complete attribute, and an empty text gives 0 rather than -1.
    if (!*p) {
        if (end)
            *end = p;
        return bits;
    }
    if (*p != ',')
        return -1;
    int taken = 0;
    // stop moves only past accepted elements, so after a rejected one the caller gets the comma
    // before it and can go on reading there.
    const char* stop = p;
    while (*p == ',') {
        const char* q = p + 1;
        while (isSpace(*q))
            ++q;
        const int cls = classShift(*q);
        if (!cls)
            break;
        ++q;
        char type = 0;
        const char upper = char(std::toupper(static_cast<unsigned char>(*q)));
        if (upper == 'A' || upper == 'T' || upper == 'P')
            type = *q++;
        else if (!(isSpace(*q) || *q == ',' || *q == 0))
            break;
        // A longer word such as "NAx" is refused whole instead of being taken as NA.
        if (!endsElement(*q))
            break;
        bits |= attackMask(cls, type);
        ++taken;
        while (isSpace(*q))
            ++q;
        p = q;
        stop = q;
    }
    if (!taken)
        return -1;
    if (end)
        *end = stop;
    return bits;
}

} // namespace Engine
