#pragma once

#include "mugenglobal.h"

#include <QObject>

// What the sprite editor remembers per project, kept as user data of the project object,
// which deletes it with itself.
class MSpriteEditorData : public QObjectUserData
{
public:
    static constexpr uint userDataId = 1;
    // The onion-skin slider position last chosen.
    int onionPosition = 0;
};
