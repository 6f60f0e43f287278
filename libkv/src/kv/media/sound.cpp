/*
 * Supplies the base property list of a sound.
 */
#include "sound.h"

#include <QStringList>

namespace KV {

QStringList Sound::propertyNames() const
{
    return {QStringLiteral("Identifier")};
}

} // namespace KV
