#pragma once

#include "kvglobal.h"

#include <QString>

class QWidget;

namespace KV {

// One existing file chosen by the user, or empty. The non-native dialog unless the option
// "use_native_open" is true.
KV_EXPORT QString getOpenFileName(QWidget* parent, const QString& caption, const QString& dir,
                                  const QString& filter);

// One file name to write, or empty; always the platform's native dialog.
KV_EXPORT QString getSaveFileName(QWidget* parent, const QString& caption, const QString& dir,
                                  const QString& filter);

} // namespace KV
