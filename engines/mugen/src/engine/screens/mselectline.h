#pragma once

#include "mugenglobal.h"

#include <QByteArray>

namespace Engine {

// One line of a select definition's [Characters]: a character (or "randomselect", or an
// empty cell), its stage and its options.
struct MSelectLine
{
    enum Kind { Character, RandomSelect, Empty };

    Kind kind = Empty;
    QByteArray name;
    QByteArray stage;
    QByteArray music;
    // 3 when the stage joins the stage list.
    int includeStage = 0;
    // The "order" minus 1, -1 to 29.
    int orderIndex = 0;
    // The "boss" minus 1, -1 without.
    int bossIndex = -1;

    // False after reporting the line's fault.
    bool parse(const char* line);

private:
    bool applyOption(const char* line, const QByteArray& key, const QByteArray& value);
};

} // namespace Engine
