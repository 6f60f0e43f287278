#include "mstageinfolistener.h"

#include "background/mstagesettings.h"
#include "nodes/msingletongroup.h"
#include "nodes/mvalue.h"

#include <algorithm>

namespace {

enum Block : quint32 { InfoBlock = 1, StageInfoBlock = 17, CameraBlock = 18, PlayerInfoBlock = 19 };
enum Key : quint32 {
    LocalCoordKey = 65,
    HiresKey = 66,
    XScaleKey = 101,
    YScaleKey = 102,
    BoundLeftKey = 137,
    BoundRightKey = 138,
    BoundHighKey = 139,
    BoundLowKey = 140,
    StartXKey = 141,
    StartYKey = 142,
    ZOffsetKey = 161,
    ZOffsetLinkKey = 162,
    P1StartXKey = 164,
    P1StartYKey = 165,
    P2StartXKey = 168,
    P2StartYKey = 169,
};

const QVector<MCodeDocument::ChangeItem> StageItems{
    {CameraBlock, BoundLeftKey},     {CameraBlock, BoundRightKey},    {CameraBlock, BoundHighKey},
    {CameraBlock, BoundLowKey},      {CameraBlock, StartXKey},        {CameraBlock, StartYKey},
    {StageInfoBlock, LocalCoordKey}, {StageInfoBlock, HiresKey},      {StageInfoBlock, XScaleKey},
    {StageInfoBlock, YScaleKey},     {StageInfoBlock, ZOffsetKey},    {StageInfoBlock, ZOffsetLinkKey},
    {PlayerInfoBlock, P1StartXKey},  {PlayerInfoBlock, P1StartYKey},  {PlayerInfoBlock, P2StartXKey},
    {PlayerInfoBlock, P2StartYKey},
};
const QVector<MCodeDocument::ChangeItem> ScreenpackItems{{InfoBlock, LocalCoordKey}};

} // namespace

MStageInfoListener::~MStageInfoListener()
{
    if (document)
        document->unlistenToChanges(this);
}

void MStageInfoListener::setDocument(MCodeDocument* newDocument, MStageSettings* settings)
{
    if (document)
        document->unlistenToChanges(this);
    document = newDocument;
    stageSettings = settings;
    // A stage without these lines must not keep the previous stage's.
    zOffset = 190;
    zOffsetLink = -1;
    p1StartX = p1StartY = p2StartX = p2StartY = 0;
    if (!document)
        return;
    const quint32 type = document->root().fileType();
    const auto listen = [this](MCodeDocument::ChangeReason reason, const MSingletonGroup* group, const MValue* value) {
        valueChanged(reason, group, value);
    };
    if (type == MCodeFile::StageFile)
        document->listenToChanges(StageItems, listen, this);
    else if (type == MCodeFile::MotifFile)
        document->listenToChanges(ScreenpackItems, listen, this);
    notifyChanged();
}

void MStageInfoListener::valueChanged(MCodeDocument::ChangeReason reason, const MSingletonGroup* group,
                                      const MValue* value)
{
    // A line commented out is no longer in force.
    const bool removed = reason == MCodeDocument::ValueRemoved || !value->isEnabled();
    apply(group->key(), value->key() & 0x1FFFF, removed ? nullptr : value);
    notifyChanged();
}

bool MStageInfoListener::follows(quint32 group, quint32 key)
{
    const auto same = [group, key](const MCodeDocument::ChangeItem& item) {
        return item.groupKey == group && item.valueKey == key;
    };
    return std::any_of(StageItems.begin(), StageItems.end(), same) ||
           std::any_of(ScreenpackItems.begin(), ScreenpackItems.end(), same);
}

void MStageInfoListener::apply(quint32 group, quint32 key, const MValue* value)
{
    if (!follows(group, key))
        return;
    MStageSettings* s = stageSettings;
    // A line that goes gives the field back its default.
    const auto setInt = [s, value](unsigned flag, int MStageSettings::*field) {
        if (s && value)
            s->*field = value->asInt();
        else if (s)
            s->loadDefaults(flag);
    };
    const auto toInt = [value](int fallback) { return value ? value->asInt() : fallback; };
    switch (key) {
    case BoundLeftKey:
        setInt(MStageSettings::BoundLeft, &MStageSettings::boundLeft);
        break;
    case BoundRightKey:
        setInt(MStageSettings::BoundRight, &MStageSettings::boundRight);
        break;
    case BoundHighKey:
        setInt(MStageSettings::BoundHigh, &MStageSettings::boundHigh);
        break;
    case BoundLowKey:
        setInt(MStageSettings::BoundLow, &MStageSettings::boundLow);
        break;
    case StartXKey:
        setInt(MStageSettings::StartX, &MStageSettings::startX);
        break;
    case StartYKey:
        setInt(MStageSettings::StartY, &MStageSettings::startY);
        break;
    case LocalCoordKey:
        if (s && value)
            s->localSize = value->asSize();
        else if (s)
            s->loadDefaults(MStageSettings::LocalSize);
        break;
    case HiresKey:
        if (s)
            s->highResolution = value && value->asInt() != 0;
        break;
    case XScaleKey:
    case YScaleKey:
        if (s)
            (key == XScaleKey ? s->xScale : s->yScale) = value ? value->asReal() : 1.0;
        break;
    case ZOffsetKey:
        zOffset = toInt(190);
        break;
    case ZOffsetLinkKey:
        zOffsetLink = toInt(-1);
        break;
    case P1StartXKey:
        p1StartX = toInt(0);
        break;
    case P1StartYKey:
        p1StartY = toInt(0);
        break;
    case P2StartXKey:
        p2StartX = toInt(0);
        break;
    case P2StartYKey:
        p2StartY = toInt(0);
        break;
    default:
        break;
    }
}
