#pragma once

#include "kv/extension/animationexporterextension.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace KVTest {

// An animation exporter for one suffix and engine (null: every engine) that keeps what it
// was asked to write and answers with `result`.
class TestAnimationExporter : public KV::AnimationExporterExtension
{
public:
    TestAnimationExporter(const char* suffix, const char* engine) : m_suffix(suffix), m_engine(engine) {}
    void release() override {}
    const char* extension() const override { return m_suffix; }
    const char* extensionName() const override { return "N"; }
    const char* engineName() const override { return m_engine; }
    bool exportAnimations(const QVector<KV::AnimationCode*>& animations, const QString& fileName, KV::JobStats*) override
    {
        exported = animations;
        files << fileName;
        return result;
    }

    QVector<KV::AnimationCode*> exported;
    QStringList files;
    bool result = true;

private:
    const char* m_suffix;
    const char* m_engine;
};

} // namespace KVTest
