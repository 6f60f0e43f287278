#pragma once

#include "kv/extension/animationfileextension.h"

namespace KV {

class Animations;
class JobStats;

// Reads animations from a file of its format into an animation list.
class KV_EXPORT AnimationImporterExtension : public AnimationFileExtension
{
public:
    ~AnimationImporterExtension() override;

    Type type() const override { return TypeAnimationImporter; }

    // False on failure, which `job` (when given) has been told about.
    virtual bool importAnimations(const QString& fileName, Animations* animations, JobStats* job) = 0;
};

} // namespace KV
