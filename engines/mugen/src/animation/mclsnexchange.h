#pragma once

#include "mugenglobal.h"

#include <QList>
#include <QRect>

class QString;

// The boxes of a box exchange text (the text frames copy and paste boxes with), by
// section: Clsn1, Clsn2, Clsn1Default, Clsn2Default.
struct MCLSNExchange
{
    QList<QRect> sections[4];

    // Reads header lines ("Clsn2: 1") and box lines ("  Clsn2[0] = l, t, r, b") for as long
    // as lines start with a name; box lines before any header count for no section.
    static MCLSNExchange read(const QString& text);
};
