#pragma once

namespace Engine {

class MPlayer;
struct MHitSound;

// What hit detection and hit resolution share about a hit definition's values.
// A float the hit definition leaves unset: all bits set.
bool notGiven(float v);
// The game's width over the 320 the engine's default distances are given in.
double widthScale();
// The hit definition's distances are in the attacker's state owner's units.
double ownerScale(const MPlayer& attacker);
// A hit or guard sound from the common sounds or the attacker's own.
void playHitSound(const MPlayer& attacker, const MHitSound& sound);

} // namespace Engine
