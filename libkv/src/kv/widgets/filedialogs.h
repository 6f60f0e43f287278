#pragma once

#include "kv/kvglobal.h"

#include <QString>
#include <QStringList>

class QWidget;

// The file dialogs behind every open and save command.
namespace KV {

// One path or empty. The non-native dialog unless the option "use_native_open" is on.
KV_EXPORT QString getOpenFileName(QWidget* parent, const QString& caption, const QString& dir,
                                  const QString& filter);
// The picked paths; in natural order when the option "sort_file_names" is on.
KV_EXPORT QStringList getOpenFileNames(QWidget* parent, const QString& caption, const QString& dir,
                                       const QString& filter);
// One path or empty; always the platform's dialog.
KV_EXPORT QString getSaveFileName(QWidget* parent, const QString& caption, const QString& dir,
                                  const QString& filter);
// One folder or empty; always the platform's dialog.
KV_EXPORT QString getExistingDirectory(QWidget* parent, const QString& caption, const QString& dir);

// Natural order of file paths: two paths that are a name, a number and an extension
// ("shot2.png", "shot10.png") compare by name, then by the number's value; any other pair
// compares as plain text.
KV_EXPORT bool naturalFileNameLess(const QString& a, const QString& b);
// Puts `paths` in natural order.
KV_EXPORT void sortFileNames(QStringList& paths);

} // namespace KV
