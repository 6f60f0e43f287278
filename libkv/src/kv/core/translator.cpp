/*
 * Holds the table's destructor and its empty default what's-this text.
 */
#include "translator.h"

namespace KV {

Translator::~Translator() = default;

QString Translator::trWhatIsThis(unsigned) const
{
    return {};
}

} // namespace KV
