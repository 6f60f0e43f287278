#pragma once

#include "kv/extension/ioextension.h"

#include <QString>

namespace KV {

// An animation exporter or importer: a file format of animations, for one engine or all.
class KV_EXPORT AnimationFileExtension : public IOExtension
{
public:
    ~AnimationFileExtension() override;

    // The identifier of the only engine served, or null for every engine.
    virtual const char* engineName() const = 0;

    bool serves(const QString& engine) const;
    // "Name (*.suffix)" of every extension of `type` that serves `engine`, joined by ";;".
    static QString filter(Type type, const QString& engine);
    // The first extension of `type` serving `engine` whose suffix is that of `fileName`
    // (in any case); null when there is none.
    static AnimationFileExtension* forFile(Type type, const QString& fileName, const QString& engine);
};

} // namespace KV
