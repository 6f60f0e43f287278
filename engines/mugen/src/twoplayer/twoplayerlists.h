#pragma once

#include "mugenglobal.h"

#include <QString>

class MAnimation;
class QComboBox;

namespace KV {
class Animations;
class Interface;
} // namespace KV

// The entries the two-character tools list: animations by action number and name, frames
// by index, the open projects by name.
namespace TwoPlayerLists {

// "200 - Punch", or "200" without a name.
QString animationText(const MAnimation& animation);
// Appends every animation of the list (none without a list).
void addAnimations(QComboBox& combo, const KV::Animations* animations);
// Clears the list and enters one index per frame, from 0.
void fillFrames(QComboBox& combo, const MAnimation* animation);
void addProjects(QComboBox& combo, const KV::Interface& interface);

} // namespace TwoPlayerLists
