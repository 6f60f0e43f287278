#pragma once

#include "mugenglobal.h"

#include "project/mproject.h"

#include <QString>
#include <QVector>

// The markup the HTML export writes for texts of the project and the user.
namespace HTMLText {

// The text with every character that HTML reads as markup escaped.
QString escaped(const QString& text);

// A command in the engine's notation ("~D, DF, F, x") as page markup: each button and
// direction becomes the img element of its key image in the folder "images", everything
// else is escaped text, in lower case.
QString commandMarkup(const QString& notation);

// The included commands, each its (bold) name and its markup, then a line break or, with
// `horizontalLine`, a rule.
QString commandList(const QVector<MProject::CommandInfo>& commands, bool boldNames, bool horizontalLine);

} // namespace HTMLText
