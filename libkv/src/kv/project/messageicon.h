#pragma once

#include "kv/project/message.h"

class QIcon;

namespace KV {

// The icon of a message type: the global interface's icon set, or the core library's
// own images when no interface is published.
QIcon messageIcon(Message::Type type);

} // namespace KV
