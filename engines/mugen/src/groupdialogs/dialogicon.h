#pragma once

#include "mugenglobal.h"

class QWidget;

// Gives `dialog` the application icon of the action named `icon`; nothing without a
// published interface.
void setDialogIcon(QWidget& dialog, const char* icon);
