#pragma once

#include "mugenglobal.h"

#include <QTextBlock>

class QString;
class QTextDocument;

namespace KV {
class CodeNode;
}

// The naming comment of a block or an animation: the comment line written directly above
// its header, separator lines (a run of six equal characters) skipped. A mix-in without
// state; every operation takes the node it works on.
class MNamedGroup
{
public:
    // The topmost line of the run of comment lines right above the node's line, or the
    // node's own line when the line above is no comment.
    static int line(const KV::CodeNode* node);
    // The naming-comment line; invalid when there is none.
    static QTextBlock nameBlock(const KV::CodeNode* node);
    // The naming comment's text after its ";", trimmed; null when there is none.
    static QString name(const KV::CodeNode* node);
    // Writes, replaces or (with an empty name) deletes the naming comment; one edit.
    static void setName(KV::CodeNode* node, const QString& name);
};

// The node itself when it can carry a naming comment (a block or an animation), else null.
KV::CodeNode* namedFromNode(KV::CodeNode* node);

// Comments a line out (a ";" in front) or back in (its leading ";" goes, with the spaces
// before it); one edit. A line that does not start with ";" is left as it is.
void setLineEnabled(QTextDocument* document, QTextBlock line, bool enable);

// `text` made fit for one line of a definition file: every run of line breaks becomes
// one space, so that no written value or name can add lines of its own.
QString singleLine(const QString& text);
