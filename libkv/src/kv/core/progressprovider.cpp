/*
 * Gives the provider interface its virtual destructor, defined out of line.
 */
#include "progressprovider.h"

namespace KV {

ProgressProvider::~ProgressProvider() = default;

} // namespace KV
