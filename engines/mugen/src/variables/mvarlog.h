#pragma once

#include "document/mvarusage.h"
#include "variables/vardlginfo.h"

#include <QList>
#include <QString>
#include <QStringList>

class MVarCodeDocument;

namespace KV {
class ProjectFile;
}

// Joins the display names of the state definitions that use one variable, each reduced to
// the part `format` picks.
QString stringFmt(quint8 format, bool commaSeparated, const QStringList& names);

// The variable usage of a project as comment lines, and the state definition a row of a
// document's variable model points at.
class MVarLog
{
public:
    // The log of the variable documents among `files`, in their order.
    static QString text(const QList<KV::ProjectFile*>& files, const VarDlgInfo& info);
    // The line (from 0) of the state definition the use row `id` of the document's variable
    // model stands for, or of the first node after it that still has a line; -1 for other
    // rows and for a use that is gone.
    static int useLine(const MVarCodeDocument& document, quintptr id);

private:
    static QString section(const QList<const MVarCodeDocument*>& documents, MVarUsage::Kind kind,
                           const VarDlgInfo& info);
};
