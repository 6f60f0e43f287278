#pragma once

#include "mugenglobal.h"

class QMutex;

namespace Engine {

// A new non-recursive mutex; releaseMutex destroys it (null allowed).
QMutex* createMutex();
void releaseMutex(QMutex* mutex);
void lockMutex(QMutex* mutex);
void unlockMutex(QMutex* mutex);
void sleepThread(unsigned milliseconds);
// Starts nothing and never calls the function: the emulator runs on the GUI thread alone.
void runDetachedThread(void (*function)(void*), void* argument);

} // namespace Engine
