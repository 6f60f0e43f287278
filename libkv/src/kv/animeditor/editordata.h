#pragma once

#include "kv/kvglobal.h"

#include <QObject>

namespace KV {

// The animation editor's state of one animation list, kept across file switches as the
// list's user data number 3 (the list owns it).
class KV_EXPORT EditorData : public QObjectUserData
{
public:
    static constexpr uint UserDataId = 3;

    bool onionSkin = false;
    qint32 onionAnimationIndex = 0;
    qint32 onionFrameIndex = 0;
};

} // namespace KV
