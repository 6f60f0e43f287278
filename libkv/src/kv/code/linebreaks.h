#pragma once

#include "kv/kvglobal.h"

#include <QByteArray>
#include <QString>

class QTextDocument;

namespace KV {

// The line breaks a text was read with (LF, CRLF or CR), so that it is written back with
// them. A text that mixes them keeps each break in turn for as long as it is unedited.
class KV_EXPORT LineBreaks
{
public:
    // CRLF, for new documents and texts without a break.
    LineBreaks();
    explicit LineBreaks(const QString& text);
    // LF throughout, the document's own separator.
    static LineBreaks lineFeed();

    // The lines of `document`, characters exactly as stored (the plain-text export would
    // turn non-breaking spaces into spaces), joined by these breaks: by each break in turn when the text
    // is mixed and `asRead` (the document holds the lines it was read with), otherwise by
    // the most frequent one.
    QString join(const QTextDocument& document, bool asRead) const;
    // The most frequent break for every line, what an edited mixed text is saved with.
    LineBreaks uniform() const;
    // `text` with each "\n" written as the most frequent break.
    QString apply(const QString& text) const;

private:
    QString m_common;
    // One code per break of a mixed text: 'n' LF, 'r' CR, 'c' CRLF; empty otherwise.
    QByteArray m_each;
};

} // namespace KV
