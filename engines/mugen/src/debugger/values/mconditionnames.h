#pragma once

#include "mugenglobal.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

// The dotted names a breakpoint condition may use: every value of the debug tree as it is
// built for a game, with one entry in each of its lists (players[0], explods[0], ...), so
// that a condition can be checked before a run as well as during one. An entry of a list
// stands for every entry of it: players[1].life is known as players[0].life is.
class MConditionNames
{
public:
    // Built on first use, with no model current while the tree is made.
    static const MConditionNames& instance();

    bool knows(const QString& name) const;
    // The names in order, one entry for each list.
    const QStringList& names() const { return m_sorted; }
    // A known name whose last part is name's, lower case; empty when there is none.
    QString suggestion(const QString& name) const;
    // Why the condition cannot stop a run: it does not compile, or it names a value the
    // tree does not have. Empty for a condition that can.
    QString problem(const QString& condition) const;

private:
    MConditionNames();
    // The name with each list index past a list's fixed rows read as its first entry.
    QString normalised(const QString& name) const;

    QSet<QString> m_names;
    QStringList m_sorted;
    // A list's dotted name and the number of rows it has before its entries.
    QHash<QString, int> m_lists;
};
