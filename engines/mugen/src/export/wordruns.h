#pragma once

#include <QByteArray>
#include <QtGlobal>

// A picture's 32-bit words as runs: a captured frame is mostly rows of one colour, which
// deflate alone codes, and inflate copies back, a few bytes at a time. Each token is a count:
// with the top bit set, of copies of the word after it; else of the literal words after it.
// The bytes are for this process only (native order).

// The runs of `size` bytes (whole words, as every QImage holds).
QByteArray wordRuns(const uchar* bytes, qint64 size);

// Writes the words of `runs` into exactly `size` bytes of `out`; false, when the runs do not
// fill exactly that much, with `out` partly written.
bool expandWordRuns(const QByteArray& runs, uchar* out, qint64 size);
