#pragma once

#include "mugenglobal.h"

#include "kv/core/rgba.h"

#include <QString>

class QIODevice;

// The values of the engine's PalFX controller and what they do to a palette: the preview's
// step, the controller text and the template files that set them.
struct PalFXEffect
{
    // Where a template read stopped: an empty message when the file was well-formed.
    struct ReadResult
    {
        QString message;
        qint64 line = 0;
        qint64 column = 0;
    };

    // The 256 colours of `base` under the effect at `tick`; alphas unchanged.
    void apply(const KV::RGBA (&base)[256], KV::RGBA (&out)[256], int tick) const;
    // The controller block, nine lines each ended by a line feed.
    QString controllerText() const;
    // Sets the values a template names ("palfx" elements at any depth); the others stay.
    // Values set before an XML error stay too.
    ReadResult readTemplate(QIODevice& device);
    // Each value held within its field's range.
    void clamp();

    int add[3] = {0, 0, 0};
    int mul[3] = {256, 256, 256};
    int sine[3] = {0, 0, 0};
    int period = 1;
    int color = 256;
    bool invert = false;
};
