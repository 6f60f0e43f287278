#pragma once

namespace KV {

// Whether new content may share the storage of equal content already held.
enum ShareMode { NoShare = 0, Share = 1, AskToShare = 2, ShareInPlace = 3 };

} // namespace KV
