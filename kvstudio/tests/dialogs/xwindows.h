#pragma once

#include <QString>

namespace KVSTest {

// True when an X display can be opened.
bool hasDisplay();
// Waits up to `timeoutMs` for a viewable window of process `pid` whose title begins with
// `titlePrefix` and asks it to close as a window manager's close button does
// (WM_DELETE_WINDOW). False when no such window appeared.
bool closeWindow(qint64 pid, const QString& titlePrefix, int timeoutMs);
// The id of such a window; 0 when none appeared within `timeoutMs`.
unsigned long findWindow(qint64 pid, const QString& titlePrefix, int timeoutMs);

} // namespace KVSTest
