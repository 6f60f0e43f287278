/*
 * Walks the node tree of a document and records which variables each definition block's
 * controllers write. The walk remembers the latest definition; each controller after it is first
 * classified by its parsed parameters, then its raw lines refine or replace that result up to the
 * next header. The variable or range found goes into the usage under the remembered definition,
 * and the walk resumes at the node for that header. Inline assignments go into the usage directly,
 * line by line.
 */
#include "mvarscanner.h"

#include "document/mvarusage.h"
#include "nodes/mgroupdef.h"
#include "nodes/msubgroup.h"

#include "kv/code/codedocument.h"
#include "kv/code/codedocumentroot.h"
#include "kv/code/valuecode.h"

#include <QRegularExpression>
#include <QStringList>
#include <QTextBlock>

#include <climits>

namespace {

// In the two assignment patterns group 1 is the optional "f" that marks a float and group 2 the
// number; first, last and the inline form have the number in group 1.
struct Patterns
{
    QRegularExpression assignment;
    QRegularExpression shortAssignment;
    QRegularExpression first;
    QRegularExpression last;
    QRegularExpression floatRange;
    // Not anchored to the line start, unlike the others, since the assignment may sit anywhere in
    // an expression.
    QRegularExpression inlineAssignment;
};

const Patterns& patterns()
{
    const auto pattern = [](const char* text) {
        return QRegularExpression(QString::fromLatin1(text), QRegularExpression::CaseInsensitiveOption);
    };
    // Compiled once, on first use. The entries are matched to the fields by position, so both must
    // keep the same order.
    static const Patterns compiled{
        pattern("^\\s*(f)?var\\s*\\(\\s*(\\d+)\\s*\\)\\s*=.*$"),
        pattern("^\\s*(f)?v\\s*=\\s*(\\d+).*$"),
        pattern("^\\s*first\\s*=\\s*(\\d+).*$"),
        pattern("^\\s*last\\s*=\\s*(\\d+).*$"),
        pattern("^\\s*fvalue\\s*=.*$"),
        pattern("(?:var\\s*\\(\\s*(\\d+)\\s*\\)\\s*:=.+)+"),
    };
    return compiled;
}

enum class LineMode { None, Assignment, Range };

// What one controller writes, as far as its parameters and lines have told.
struct Controller
{
    // Below zero means that no variable is known yet; readLine() tests this, and MVarUsage::add()
    // drops such a range.
    int first = -1;
    int last = -1;
    MVarUsage::Kind kind = MVarUsage::Integer;
    LineMode mode = LineMode::None;
};

// A number too long for an int is as far out of range as any other above the last variable.
int number(const QStringRef& digits)
{
    bool ok = false;
    const int n = digits.toInt(&ok);
    return ok ? n : INT_MAX;
}

// The fallback covers an absent parameter; one that is present gives whatever asInt() makes of it.
int intParameter(const MSubGroup& controller, const char* name, int missing)
{
    const KV::ValueCode* value = controller.valueByName(QString::fromLatin1(name));
    return value ? value->asInt() : missing;
}

Controller classify(const MSubGroup& controller)
{
    // Compared with the lowercased type, so entries must be lower case.
    static const QStringList assignments{
        QStringLiteral("parentvaradd"), QStringLiteral("parentvarset"), QStringLiteral("varadd"),
        QStringLiteral("varrandom"), QStringLiteral("varset"),
    };
    const QString type = controller.value(QStringLiteral("type")).toString().toLower();
    Controller c;
    if (assignments.contains(type)) {
        const bool var = controller.valueByName(QStringLiteral("var"));
        const bool fvar = controller.valueByName(QStringLiteral("fvar"));
        const bool v = controller.valueByName(QStringLiteral("v"));
        const bool fv = controller.valueByName(QStringLiteral("fv"));
        // "var" wins over "fvar" if both exist. With just "v" or "fv" the number stays -1 and is
        // left for readAssignment() to find.
        c.first = c.last = var ? intParameter(controller, "var", -1) : intParameter(controller, "fvar", -1);
        // Float needs "fvar" without "var", or "fv" with none of the other three.
        if ((!var && fvar) || (!var && !fvar && !v && fv))
            c.kind = MVarUsage::Float;
        c.mode = LineMode::Assignment;
    } else if (type == QLatin1String("varrangeset")) {
        // An absent bound counts as 0, so a range with just "last = 5" covers 0 to 5.
        c.first = intParameter(controller, "first", 0);
        c.last = intParameter(controller, "last", 0);
        c.mode = LineMode::Range;
    }
    return c;
}

// A matching line overrides what the parameters or earlier lines gave, so the last one counts.
// "fvar(12) = 1" yields Float 12 and "v = 3" yields Integer 3; a line in neither form leaves the
// controller as it was.
void readAssignment(const QString& line, Controller& c)
{
    QRegularExpressionMatch match = patterns().assignment.match(line);
    if (!match.hasMatch())
        match = patterns().shortAssignment.match(line);
    if (!match.hasMatch())
        return;
    c.first = c.last = number(match.capturedRef(2));
    c.kind = match.capturedLength(1) > 0 ? MVarUsage::Float : MVarUsage::Integer;
}

// Each line can set one bound or switch the kind. "first = 2", "last = 4" and "fvalue = 0"
// together give Float 2 to 4, in whatever order they come.
void readRange(const QString& line, Controller& c)
{
    QRegularExpressionMatch match = patterns().first.match(line);
    if (match.hasMatch()) {
        c.first = number(match.capturedRef(1));
        return;
    }
    match = patterns().last.match(line);
    if (match.hasMatch()) {
        c.last = number(match.capturedRef(1));
        return;
    }
    if (patterns().floatRange.match(line).hasMatch())
        c.kind = MVarUsage::Float;
}

// var(n) := in a trigger or any other expression of the line.
void readInlineAssignment(const QString& line, MGroupDef* definition, MVarUsage& usage)
{
    // A cheap test that spares most lines the regular expression.
    if (!line.contains(QLatin1String(":=")))
        return;
    const QRegularExpressionMatch match = patterns().inlineAssignment.match(line);
    if (!match.hasMatch())
        return;
    const int n = number(match.capturedRef(1));
    // Goes straight into the usage and leaves the controller's own range alone, so later lines are
    // still searched.
    usage.add(MVarUsage::Integer, n, n, definition);
}

void readLine(const QString& line, Controller& c, MGroupDef* definition, MVarUsage& usage)
{
    if (c.mode == LineMode::Assignment)
        readAssignment(line, c);
    else if (c.mode == LineMode::Range)
        readRange(line, c);
    // Checked after the line has been read: once a variable is known, inline assignments are no
    // longer looked for. Controllers of other types keep -1, so all their lines are searched.
    if (c.first < 0)
        readInlineAssignment(line, definition, usage);
}

// Where the walk goes on from the header line that ended a controller's lines.
KV::CodeNode* nodeAtHeader(const KV::CodeDocument& document, QTextBlock header)
{
    if (KV::CodeNode* node = document.nodeInBlock(header)) {
        // A state header's node must be visited by the walk itself, as it may be the next
        // controller or definition; the node of another header is stepped over.
        if (header.text().startsWith(QLatin1String("[state"), Qt::CaseInsensitive))
            return node;
        return node->next();
    }
    // A header the parser rejected has no node; the blocks below it still count.
    for (QTextBlock b = header.next(); b.isValid(); b = b.next()) {
        if (KV::CodeNode* node = document.nodeInBlock(b))
            return node;
    }
    return nullptr;
}

// Reads the controller's lines into the usage; the node the walk goes on with.
KV::CodeNode* scanController(const KV::CodeDocument& document, const MSubGroup& controller,
                             MGroupDef* definition, MVarUsage& usage)
{
    // The parameters give the starting values, which the lines below then override.
    Controller c = classify(controller);
    // Stays null when the lines run to the end of the document, which ends the walk in scan().
    KV::CodeNode* next = nullptr;
    for (QTextBlock b = controller.block().next(); b.isValid(); b = b.next()) {
        const QString line = b.text();
        // The bracket must be in the first column to end the controller; an indented one is read
        // as an ordinary line.
        if (line.startsWith(QLatin1Char('['))) {
            next = nodeAtHeader(document, b);
            break;
        }
        readLine(line, c, definition, usage);
    }
    // Added once, after the last line, because any line may still change the range or kind. With
    // no variable found, the -1 makes this list nothing.
    usage.add(c.kind, c.first, c.last, definition);
    return next;
}

} // namespace

void MVarScanner::scan(const KV::CodeDocument& document, MVarUsage& usage)
{
    usage.clear();
    // Null until the first definition; controllers before it have no block to be listed under and
    // are passed over.
    MGroupDef* definition = nullptr;
    KV::CodeNode* node = document.root().next();
    while (node) {
        if (node->type() != KV::CodeNode::Group) {
            node = node->next();
        } else if (auto* def = dynamic_cast<MGroupDef*>(node)) {
            definition = def;
            node = node->next();
        } else if (auto* controller = definition ? dynamic_cast<MSubGroup*>(node) : nullptr) {
            // Jumps to the node after the controller's lines, so nodes in between are not visited.
            node = scanController(document, *controller, definition, usage);
        } else {
            node = node->next();
        }
    }
}
