#pragma once

#include "kv/code/animations.h"
#include "kv/extension/animationimporterextension.h"

#include <QString>

namespace KVTest {

// An animation importer of "ABC" files for every engine: each import adds the animation
// 7777 and answers with `result`.
class TestAnimationImporter : public KV::AnimationImporterExtension
{
public:
    void release() override {}
    const char* extension() const override { return "ABC"; }
    const char* extensionName() const override { return "N"; }
    const char* engineName() const override { return nullptr; }
    bool importAnimations(const QString&, KV::Animations* animations, KV::JobStats*) override
    {
        animations->add(QStringLiteral("7777"));
        return result;
    }

    bool result = true;
};

} // namespace KVTest
