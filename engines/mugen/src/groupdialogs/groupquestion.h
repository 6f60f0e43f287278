#pragma once

#include "mugenglobal.h"
#include "media/addedidentifiers.h"

#include <QString>

#include <optional>

class QWidget;

// The group the question offers first.
constexpr int InitialGroup = 7777;
// Asks for the group of an item added from a file whose name holds none; nothing when the
// question was cancelled.
std::optional<int> askGroupOfFile(QWidget* parent, const QString& fileName);

// Asks what to do with an item whose index is taken: `question` names the item's kind.
AddedIdentifiers::Answer askIndexConflict(QWidget* parent, const QString& title, const QString& question);
