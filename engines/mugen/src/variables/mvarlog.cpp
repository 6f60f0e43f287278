/*
 * Writes the variable usage of a project as text and resolves a row id to a line number. text()
 * filters out the variable documents and calls section() for each wanted kind; section() collects
 * the users of every variable number over all documents and lets stringFmt() join their names.
 * useLine() is independent of the log but reads the same uses() lists.
 */
#include "variables/mvarlog.h"

#include "document/mvarcodedocument.h"
#include "nodes/mgroupdef.h"

#include "kv/project/projectfile.h"

#include <QRegularExpression>
#include <QTextBlock>

namespace {

// An id packs three values: the kind in bits 0 to 3, the variable number in bits 4 to 9 and the
// row from bit 10 up. For example 3156 = 3 * 1024 + 5 * 16 + 4 is row 3 of the uses of integer
// variable 5.
const quintptr kindMask = 0xF;
const quintptr integerUse = 4;
const int numberShift = 4;
const quintptr numberMask = 0x3F;
const int rowShift = 10;

// From "200 - Punch" format 0 captures "200", format 1 "Punch" and format 2 everything. Format 0
// needs white space after the number, so a bare "200" does not match.
QString pattern(quint8 format)
{
    switch (format) {
    case 0:
        return QStringLiteral("^\\s*(\\-?\\d+)\\s");
    case 1:
        return QStringLiteral("^\\s*\\-?\\d+\\s*\\-\\s*(.*)$");
    case 2:
        return QStringLiteral("^(.*)$");
    default:
        return QString();
    }
}

} // namespace

QString stringFmt(quint8 format, bool commaSeparated, const QStringList& names)
{
    const QRegularExpression expression(pattern(format));
    // The line break is followed by a semicolon so that each continued name stays inside a
    // comment.
    const QString separator = commaSeparated ? QStringLiteral(", ") : QStringLiteral("\n;          ");
    QString result;
    for (const QString& name : names) {
        if (!result.isEmpty())
            result += separator;
        const QRegularExpressionMatch match = expression.match(name);
        // A name the pattern does not fit is kept whole rather than dropped.
        result += match.hasMatch() && match.capturedStart() == 0 ? match.captured(1) : name;
    }
    return result;
}

QString MVarLog::text(const QList<KV::ProjectFile*>& files, const VarDlgInfo& info)
{
    QList<const MVarCodeDocument*> documents;
    for (KV::ProjectFile* file : files) {
        if (const auto* document = dynamic_cast<const MVarCodeDocument*>(file))
            documents.append(document);
    }
    QString text;
    if (info.integers)
        text += section(documents, MVarUsage::Integer, info);
    if (info.floats)
        text += section(documents, MVarUsage::Float, info);
    return text;
}

QString MVarLog::section(const QList<const MVarCodeDocument*>& documents, MVarUsage::Kind kind, const VarDlgInfo& info)
{
    const bool integers = kind == MVarUsage::Integer;
    QString text = integers ? QStringLiteral(";---------------------- Integer variable list ----------------------\n\n")
                            : QStringLiteral(";---------------------- Float variable list ----------------------\n\n");
    const QString name = integers ? QStringLiteral("var") : QStringLiteral("fvar");
    for (int n = 0; n < MVarUsage::count(kind); ++n) {
        QStringList names;
        for (const MVarCodeDocument* document : documents) {
            for (const MGroupDef* definition : document->uses(kind, n)) {
                const QString shown = definition->displayName();
                // Names are compared across all documents, so definitions that share a display
                // name appear once, at the place of the first.
                if (!names.contains(shown))
                    names.append(shown);
            }
        }
        if (info.onlyUsed && names.isEmpty())
            continue;
        // The extra space lines up one-digit numbers with two-digit ones: "; var(5)" over
        // ";var(12)". Passing all strings in one arg() call keeps a percent sign in a name from
        // being taken as a placeholder.
        text += QStringLiteral(";%1%2(%3):= %4\n")
                    .arg(n < 10 ? QStringLiteral(" ") : QString(), name, QString::number(n),
                         stringFmt(info.format, info.commaSeparated, names));
    }
    return text + QLatin1Char('\n');
}

int MVarLog::useLine(const MVarCodeDocument& document, quintptr id)
{
    const quintptr kind = id & kindMask;
    if (kind < integerUse)
        return -1;
    const int number = int((id >> numberShift) & numberMask);
    // Kinds below 4 were turned away above, so every kind other than 4 is read as a float variable
    // here.
    const MVarUsage::Kind list = kind == integerUse ? MVarUsage::Integer : MVarUsage::Float;
    const QList<MGroupDef*>& uses = document.uses(list, number);
    const quintptr row = id >> rowShift;
    // The uses may have shrunk since the id was made. Comparing unsigned values before the cast to
    // int also rejects rows too large for an int.
    if (row >= quintptr(uses.size()))
        return -1;
    const KV::CodeNode* node = uses.at(int(row));
    if (!node->isValid())
        return -1;
    // A node can lack a text block of its own; the search then moves forward, and running out of
    // nodes gives -1.
    while (node && !node->block().isValid())
        node = node->next();
    return node ? node->block().blockNumber() : -1;
}
