#pragma once

#include "kv/extension/animationfileextension.h"

#include <QVector>

namespace KV {

class AnimationCode;
class JobStats;

// Writes animations into a file of its format.
class KV_EXPORT AnimationExporterExtension : public AnimationFileExtension
{
public:
    ~AnimationExporterExtension() override;

    Type type() const override { return TypeAnimationExporter; }

    // False on failure, which `job` (when given) has been told about.
    virtual bool exportAnimations(const QVector<AnimationCode*>& animations, const QString& fileName,
                                  JobStats* job) = 0;
};

} // namespace KV
