/*
 * Checks breakpoint conditions against names taken from the value tree itself. The constructor
 * builds the tree once under a model that gives every list one entry, collects the dotted names of
 * its leaves and the size of each list, then drops the tree. problem() parses a condition and
 * looks up its name tokens through knows(), which first folds list indexes with normalised(). For
 * an unknown name it asks suggestion() for a near one.
 */
#include "mconditionnames.h"

#include "debugdata/mdebugdatamodel.h"
#include "debugdata/mdebuglistobserver.h"
#include "debugger/conditionnode.h"
#include "debugger/mdebugbreakpoint.h"
#include "debugger/mdebugparent.h"
#include "debugger/values/mdebugvaluetree.h"

#include <QCoreApplication>

#include <algorithm>
#include <vector>

namespace {

// Binds nothing and gives every list one entry, so that the tree shows each kind of row once.
class OneOfEachModel : public MDebugDataModel
{
public:
    bool changeDataValue(MDebugData::Item, MDebugData::Value) override { return false; }
    void update() override {}
    void lateUpdate() override {}
    void doRegisterData(MDebugData*) override {}
    void doRegisterListObserver(MDebugListObserver* observer) override
    {
        // The cast gives null for an observer that is no tree node; the constructor skips those.
        m_lists.push_back(dynamic_cast<const MDebugParent*>(observer));
        // The entry is announced during registration, so an observer such as the after-image slot
        // builds its rows at once, before the tree is read.
        observer->itemAdded(0, 0, 1);
    }

    std::vector<const MDebugParent*> m_lists;
};

// The model current while the tree is made, the previous one again after.
class CurrentModel
{
public:
    explicit CurrentModel(MDebugDataModel& model)
        : m_previous(MDebugDataModel::m_currModel)
    {
        MDebugDataModel::m_currModel = &model;
    }
    ~CurrentModel() { MDebugDataModel::m_currModel = m_previous; }
    CurrentModel(const CurrentModel&) = delete;
    CurrentModel& operator=(const CurrentModel&) = delete;

private:
    MDebugDataModel* m_previous;
};

// Recurses into parents and records leaves only, so the name of a group is not a value a condition
// can use.
void collectValues(const MDebugParent& node, QSet<QString>& names)
{
    for (const MDebugChild* child : node.items()) {
        // A reference's rows are another player's, named there.
        if (child->parent() != &node)
            continue;
        if (const MDebugParent* parent = child->asParent())
            collectValues(*parent, names);
        else
            names.insert(debugName(child));
    }
}

QString tr(const char* text)
{
    return QCoreApplication::translate("MConditionNames", text);
}

// Where a single "=" stands, which the grammar refuses; -1 when there is none.
int singleEquals(const QString& text)
{
    // In "a = 1" the sign at 2 has no partner and 2 is returned. In "a == 1" the first sign sees
    // the second and both are skipped; in "a <= 1" the "<" before it makes a pair.
    for (int at = 0; at < text.size(); ++at) {
        if (text.at(at) != QLatin1Char('='))
            continue;
        const QChar before = at > 0 ? text.at(at - 1) : QChar();
        const bool paired = QStringLiteral("=!<>").contains(before) && !before.isNull();
        if (at + 1 < text.size() && text.at(at + 1) == QLatin1Char('=')) {
            ++at;
            continue;
        }
        if (!paired)
            return at;
    }
    return -1;
}

} // namespace

const MConditionNames& MConditionNames::instance()
{
    static const MConditionNames names;
    return names;
}

MConditionNames::MConditionNames()
{
    OneOfEachModel model;
    {
        // Locals end in reverse order: the tree is destroyed while the model is still current,
        // then the previous model returns, and the model itself goes last.
        const CurrentModel current(model);
        MDebugValueTree tree;
        tree.populate(nullptr, 0, -1);
        collectValues(tree, m_names);
        for (const MDebugParent* list : model.m_lists) {
            // Where the one entry follows a list's fixed rows, the size less one is both the
            // number of those rows and the index of the entry: 0 for a list without fixed rows.
            if (list && !list->items().isEmpty())
                m_lists.insert(debugName(list), list->items().size() - 1);
        }
        tree.finish();
    }
    // A QSet has no fixed order; sorting also makes the choice between equally long suggestions
    // repeatable.
    m_sorted = m_names.values();
    std::sort(m_sorted.begin(), m_sorted.end());
}

QString MConditionNames::normalised(const QString& name) const
{
    QString result;
    result.reserve(name.size());
    // Copies the name and lowers an index only where the text so far is a list's name. With 2
    // fixed rows, [1] stays and [7] becomes [2]. The lookup uses the result, not the input, so a
    // list inside players[1] is found under players[0], the only entry the tree had.
    for (int at = 0; at < name.size(); ++at) {
        const int close = name.indexOf(QLatin1Char(']'), at);
        const auto found = m_lists.constFind(result);
        if (name.at(at) != QLatin1Char('[') || close < 0 || found == m_lists.constEnd()) {
            result += name.at(at);
            continue;
        }
        // Rows are written as the tree names them: no sign, no leading zero.
        const QString digits = name.mid(at + 1, close - at - 1);
        bool number = false;
        const int row = digits.toInt(&number);
        // An index that fails here is copied as it stands, bracket first, and so normally leaves
        // the name unknown.
        if (!number || row < 0 || QString::number(row) != digits) {
            result += name.at(at);
            continue;
        }
        result += QStringLiteral("[%1]").arg(std::min(row, found.value()));
        at = close;
    }
    return result;
}

bool MConditionNames::knows(const QString& name) const
{
    return m_names.contains(normalised(name));
}

QString MConditionNames::suggestion(const QString& name) const
{
    // The leading dot makes the match cover a whole last part: "Life" becomes ".life", which fits
    // "players[0].life" but not a name ending in "xlife". The shortest match wins, and the first
    // in order among equals.
    const QString ending = QLatin1Char('.') + name.toLower();
    QString best;
    for (const QString& known : m_sorted) {
        if ((known.endsWith(ending) || known == name.toLower()) && (best.isEmpty() || known.size() < best.size()))
            best = known;
    }
    return best;
}

QString MConditionNames::problem(const QString& condition) const
{
    // A blank condition is reported as no problem and does not reach the parser.
    if (condition.trimmed().isEmpty())
        return QString();
    const QByteArray text = condition.toLocal8Bit();
    ConditionNode tokens[MDebugBreakpoint::MaxTokens];
    const unsigned count = parseExpression(text.constData(), tokens, MDebugBreakpoint::MaxTokens);
    if (count == 0) {
        // Asked only once the parser has refused the text, so it chooses the message and does not
        // decide validity.
        if (singleEquals(condition) >= 0)
            return tr("A single \"=\" is no comparison: equality is written \"==\", as in players[0].state.no == 200.");
        return tr("\"%1\" does not parse: a condition joins values, numbers and operators, as in "
                  "players[0].life < 500.")
            .arg(condition.trimmed());
    }
    QString unknown;
    for (unsigned i = 0; i < count && unknown.isEmpty(); ++i) {
        // The name is copied into a QString because the tokens are freed before the message is
        // made. The loop stops at the first unknown name.
        if (tokens[i].kind == ConditionNode::Name && !knows(QString::fromLatin1(tokens[i].value.text)))
            unknown = QString::fromLatin1(tokens[i].value.text);
    }
    freeConditionNodes(tokens, count);
    if (unknown.isEmpty())
        return QString();
    const QString hint = suggestion(unknown);
    // Both texts go in with one arg() call, so a "%2" inside the unknown name is not replaced.
    if (!hint.isEmpty())
        return tr("\"%1\" is no value of the debugger's tree; did you mean %2?").arg(unknown, hint);
    return tr("\"%1\" is no value of the debugger's tree: values are named as the tree shows them, as in "
              "players[0].life or players[1].var[3].")
        .arg(unknown);
}
