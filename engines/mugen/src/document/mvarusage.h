#pragma once

#include "kv/models/itemmodelinfo.h"

#include <QList>

#include <array>

class MGroupDef;

// For every variable of a character, the definition blocks that write it, in file order:
// what one scan of a state or command file found. The blocks are the document's.
class MVarUsage
{
public:
    enum Kind { Integer = 0, Float = 1 };
    static constexpr int IntegerCount = 60;
    static constexpr int FloatCount = 40;

    using Uses = QList<KV::ItemModelInfo<MGroupDef*>>;

    // The number of variables of the kind.
    static int count(Kind kind);

    void clear();
    // Lists `block` under the variables `first` to `last` of the kind. Ranges that leave the
    // kind's numbers, or run backwards, list nothing; a block is listed once per variable.
    void add(Kind kind, int first, int last, MGroupDef* block);
    // Empty for a number outside the kind.
    const Uses& uses(Kind kind, int number) const;

private:
    // Integers first, then floats.
    std::array<Uses, IntegerCount + FloatCount> m_uses;
};
