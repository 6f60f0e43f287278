#pragma once

#include <QString>
#include <QVector>

// The definition files of a game folder laid out as the engine's installation root, each
// with the kind the entry that names it gives and the engine version of its unit's main
// file, found the way the engine finds them: relative to the naming file, then to the
// root, then to "data/"; in any letter case; with names written in a legacy code page.
namespace CorpusUnits {

struct Role
{
    QString path; // relative to the root
    int kind;
    unsigned version;
};

// Every role of every definition file below `root` (ending with "/"). A file named in
// two roles is listed in both; a file no unit names is listed with the kind its extension gives.
QVector<Role> roles(const QString& root);

// A text file as the editor reads it: in the encoding detected from its bytes; no BOM.
QString readText(const QString& path);

} // namespace CorpusUnits
