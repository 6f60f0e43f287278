#pragma once

#include "kv/kvglobal.h"

#include <QMetaType>
#include <QString>

#include <cstdint>

namespace KV {

// The identity of an entry inside a sprite, palette or sound list: the engine's group
// and number. Travels in QVariants, as itself or as its text form "group,number".
struct KV_EXPORT SubItem
{
    std::int32_t group = 0;
    std::int32_t number = 0;

    // Reads the text form: exactly two comma-separated decimal integers, blanks around
    // each allowed. Anything else gives false; with a wrong number of parts `out` is left
    // untouched, otherwise the fields read so far are stored (a bad group leaves 0).
    static bool parse(const QString& text, SubItem& out);

    // The text form.
    QString toString() const;

    bool operator==(const SubItem& other) const { return group == other.group && number == other.number; }
    bool operator!=(const SubItem& other) const { return !(*this == other); }
};

} // namespace KV

Q_DECLARE_METATYPE(KV::SubItem)
