#pragma once

#include <QVariant>

// The kinds of compound property values whose parts have shared names.
enum CommonTranslator {
    PointTr = 0,
    HDirTr,
    VBoundTr,
    RGBTr,
    FadeTr,
    RangeTr,
    DepthTr,
    BoundTr,
    TensionTr,
    ZoomTr,
    PlayerTr,
    InOutTr,
    SprTr,
    SndTr,
    RectTr,
    SizeTr,
    TableTr,
};

// The shared KV::PropertyValueEditTranslator of `kind` as a void pointer, for a property's
// "translator" option: the same object on every call, so translators compare by address.
// A null pointer for a kind above TableTr.
QVariant commonPropertyTranslator(CommonTranslator kind);
