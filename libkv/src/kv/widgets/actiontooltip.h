#pragma once

class QAction;
class QEvent;
class QWidget;

namespace KV {

// Shared by the menu and the menu bar: after the base class has handled `event`, shows
// the tool tip of `active` for a tool-tip event, and hides any tool tip otherwise.
void followActionToolTip(const QEvent* event, const QAction* active, QWidget* widget);

} // namespace KV
