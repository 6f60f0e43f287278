#pragma once

#include "mugenglobal.h"

#include <QString>

#include <optional>

class QWidget;

// Asks for the group of an item added from a file whose name holds none; nothing when the
// question was cancelled, which discards the file.
std::optional<int> askGroupOfFile(QWidget* parent, const QString& fileName);
