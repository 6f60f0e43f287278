#pragma once

class QString;

namespace WindowGame {

// A game folder around the copied content at `root`: the content fixtures, the screenpack as
// the motif, a stand-in program and "data/mugen.cfg". Without the shared fixtures the test
// ends there.
void makeGameFolder(const QString& root);

// Runs the event loop for `ms` milliseconds.
void processEventsFor(int ms);

} // namespace WindowGame
