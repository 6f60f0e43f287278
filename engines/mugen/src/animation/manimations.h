#pragma once

#include "mugenglobal.h"

#include "kv/code/animations.h"

// The animations of an AIR document (or of the animation view of a definition document).
class MAnimations : public KV::Animations
{
    Q_OBJECT
public:
    using KV::Animations::Animations;

    // Folds box lists that repeat the list of the frame before into one default list, where
    // no frame's boxes change by it, and deletes the stray comments above the headers; one
    // undo step. The number of lines removed.
    int optimize() override;
    // "[Begin Action %1]" and a line feed.
    QString codeText() const override;
    void deleteThis() override;

private:
    void optimizeBoxes(KV::AnimationCode* animation, unsigned kind);
    void removeStrayComments(const KV::AnimationCode* animation);
};
