#pragma once

#include "engine/gameplay/animation/manimations.h"
#include "engine/platform/mfile.h"
#include "engine/platform/mtextfile.h"

#include <QByteArray>

#include <memory>

namespace GameplayTest {

// An AIR text parsed from memory; g_lastError holds the reason of a failure.
inline std::unique_ptr<Engine::MAnimations> parseAir(const QByteArray& text, bool depth = false,
                                                     const int* wanted = nullptr)
{
    QByteArray bytes = text;
    Engine::MFile file;
    Engine::MTextFile reader;
    if (!file.open(bytes.data(), std::size_t(bytes.size()), false) || !reader.load(file, Engine::MTextFile::KeepNothing))
        return nullptr;
    return Engine::MAnimations::parse(&reader, depth, wanted);
}

// The element of an action, or null.
inline Engine::MAnimElement* elementOf(Engine::MAnimations& set, int action, int index)
{
    Engine::MAnimation* a = set.action(action);
    return a ? a->element(index) : nullptr;
}

} // namespace GameplayTest
