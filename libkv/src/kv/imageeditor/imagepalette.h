#pragma once

#include "kv/kvglobal.h"
#include "kv/core/rgba.h"

#include <QColor>
#include <QObject>
#include <QVector>

namespace KV {

// The image editor's view of a 256-entry palette: colours of indices, the nearest index of
// a colour, and the two indices the tools paint with. Transparency of an index is the alpha
// of its colour; no index is transparent by rule.
class KV_EXPORT ImagePalette : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual unsigned char background() const = 0;
    virtual unsigned char foreground() const = 0;
    // 0xAARRGGBB.
    virtual QRgb color(unsigned char index) const = 0;
    virtual unsigned char index(QColor colour) const = 0;
    virtual void setForeground(unsigned char index) = 0;
    virtual void setBackground(unsigned char index) = 0;
    virtual const RGBA* palette() const = 0;
    virtual void toRGBPal(RGBA (&table)[256]) const = 0;

    // color(0) to color(255): the colour table of every indexed image drawn, merged or measured.
    QVector<QRgb> toRgbPal() const;
};

} // namespace KV
