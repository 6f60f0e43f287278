#pragma once

#include "mugenglobal.h"
#include "media/addedidentifiers.h"

#include <QString>

#include <optional>

class QWidget;

// Asks for the group of an item added from a file whose name holds none; nothing when the
// question was cancelled, which discards the file.
std::optional<int> askGroupOfFile(QWidget* parent, const QString& fileName);

// Asks what to do with an item whose index is taken: `question` names the item's kind.
AddedIdentifiers::Answer askIndexConflict(QWidget* parent, const QString& title, const QString& question);
