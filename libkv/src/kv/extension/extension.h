#pragma once

#include "kv/core/object.h"

namespace KV {

// A run-time extension, registered by its library through KV::ExtensionManager::add.
// Holders never delete it: the manager calls release() when it goes away.
class KV_EXPORT Extension : public Object
{
public:
    // One list per value. Values without an enumerator have lists nobody reads.
    enum Type : int {
        TypeArchive = 0,
        TypeImageReader = 1,
        TypeImageWriter = 2,
        TypePaletteReader = 3,
        TypePaletteWriter = 4,
        TypeSoundReader = 5,
        TypeSoundWriter = 6,
        TypeAnimationExporter = 9,
        TypeAnimationImporter = 10,
        TypeSoundEffect = 15,
        TypeCount = 17
    };

    void release() override = 0;
    ~Extension() override;

    // The list the extension belongs to.
    virtual Type type() const = 0;
    // The format name or file suffix it handles; the menu text of a sound effect.
    virtual const char* extension() const = 0;
};

} // namespace KV
