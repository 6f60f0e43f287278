#pragma once

#include "mugenglobal.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QVector>

namespace KV {
class CodeNode;
class RootCode;
} // namespace KV

// The headers of one document that the engine looks up by number, "[Statedef n]" and
// "[Begin Action n]": which of them repeat an earlier one of their kind. The engine takes
// the first, so a repeat is a warning on the later header. A header's state depends on
// other lines; the document reads again, at the end of a pass, the headers whose reported
// state no longer holds. Lives as a child of the document's root.
class MNumberedHeaders : public QObject
{
public:
    enum Kind { State = 0, Action = 1 };

    // The index of the root, made on first use.
    static MNumberedHeaders& of(KV::RootCode& root);
    // The index of the root, null when none was made.
    static MNumberedHeaders* find(KV::RootCode& root);

    // Whether `node`, a header of `kind` and `number` just read, repeats an earlier header,
    // as far as the index knows; records the answer as the one reported for the node.
    bool read(const KV::CodeNode* node, Kind kind, int number);
    // The headers whose reported state differs from what the document's headers say now.
    QVector<KV::CodeNode*> outdated(const KV::RootCode& root);

private:
    explicit MNumberedHeaders(KV::RootCode& root);

    // The first header of each number, by kind, as of the last look at every header and the
    // reads since.
    QHash<int, const KV::CodeNode*> m_first[2];
    // The headers last reported as repeats (released ones are dropped at the next look).
    QSet<const KV::CodeNode*> m_reported;
    bool m_dirty = false;
    int m_count = 0;
};
