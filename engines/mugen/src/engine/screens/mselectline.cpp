/*
 * Splits one line of the character list into a name, an optional stage and then any number of
 * key=value options, all separated by commas. parse moves a single pointer through the text, and
 * applyOption turns each option into a field. "fighter, a.def, order=2, includestage=0" gives the
 * stage "a.def", orderIndex 1 and includeStage 0. The first bad option ends the parse with a
 * reported error and a false result.
 */
#include "engine/screens/mselectline.h"

#include "engine/flow/mgamesystem.h"

#include <QtGlobal>

#include <cctype>
#include <cstdlib>

namespace Engine {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The text up to the stop character (or the end), trailing blanks removed; p moves past it.
QByteArray token(const char*& p, char stop)
{
    // The pointer is left on the stop character, so the callers step over it themselves.
    const char* start = p;
    while (*p && *p != stop)
        ++p;
    const char* end = p;
    while (end > start && isBlank(end[-1]))
        --end;
    return QByteArray(start, int(end - start));
}

void skipBlanks(const char*& p)
{
    while (isBlank(*p))
        ++p;
}

// A sign is refused too, so "-1" is not numeric here. The cast matters because isdigit is
// undefined for negative char values.
bool startsWithDigit(const QByteArray& value)
{
    return !value.isEmpty() && std::isdigit(static_cast<unsigned char>(value[0]));
}

} // namespace

bool MSelectLine::parse(const char* line)
{
    *this = MSelectLine();
    const char* p = line;
    name = token(p, ',');
    if (*p == ',')
        ++p;
    skipBlanks(p);
    if (*p) {
        // The second field is taken as the stage whatever it holds, so options can only start at
        // the third.
        stage = token(p, ',');
        // Set before the options are read, so that a later "includestage=0" can turn it off.
        if (qstricmp(stage.constData(), "random") != 0)
            includeStage = 3;
        if (*p == ',')
            ++p;
        skipBlanks(p);
    }
    while (*p) {
        const QByteArray key = token(p, '=');
        // An '=' that ends the line counts as missing, since no value follows it.
        if (*p != '=' || !p[1]) {
            MGameSystem::error("\n[Characters]: On line: %s\n-- Param %s missing '='", line, key.constData());
            return false;
        }
        ++p;
        skipBlanks(p);
        const QByteArray value = token(p, ',');
        if (*p == ',')
            ++p;
        skipBlanks(p);
        if (!applyOption(line, key, value))
            return false;
    }
    // The kind is settled last, so a faulty option also fails a random or empty line.
    if (qstricmp(name.constData(), "randomselect") == 0)
        kind = RandomSelect;
    else if (name.isEmpty() || qstricmp(name.constData(), "empty") == 0)
        kind = Empty;
    else
        kind = Character;
    return true;
}

bool MSelectLine::applyOption(const char* line, const QByteArray& key, const QByteArray& value)
{
    if (qstricmp(key.constData(), "includestage") == 0) {
        includeStage = std::atoi(value.constData()) > 0 ? 3 : 0;
    } else if (qstricmp(key.constData(), "music") == 0) {
        music = value;
    } else if (qstricmp(key.constData(), "order") == 0) {
        if (!startsWithDigit(value)) {
            MGameSystem::error("Order parameter must be a numeric value: %s\n", line);
            return false;
        }
        const int n = std::atoi(value.constData());
        // Order 1 gives 0, 40 is capped at 29, and 0 gives -1.
        orderIndex = n <= 0 ? -1 : qMin(n - 1, 29);
    } else if (qstricmp(key.constData(), "boss") == 0) {
        if (!startsWithDigit(value)) {
            MGameSystem::error("Boss parameter must be a numeric value: %s\n", line);
            return false;
        }
        // Boss 1 gives 0, while 0 gives -1, the same as a line without the option.
        bossIndex = std::atoi(value.constData()) - 1;
    } else {
        MGameSystem::error("\n[Characters]: On line: %s\n-- Unknown flag: %s", line, key.constData());
        return false;
    }
    return true;
}

} // namespace Engine
