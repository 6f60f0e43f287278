/*
 * Copies the followed lines of a document into the stage settings and into the info's own fields.
 * setDocument resets those fields, picks the list of lines by file type and registers a callback
 * with the document. Each notice then goes through valueChanged, which turns a line no longer in
 * force into null, and apply, which writes the line's value or, for null, the default. The owner
 * hears of it through notifyChanged.
 */
#include "mstageinfolistener.h"

#include "background/mstagesettings.h"
#include "parser/mdescriptorids.h"
#include "nodes/msingletongroup.h"
#include "nodes/mvalue.h"

#include <algorithm>

namespace {

using namespace MDescriptorIds;

// A new entry here also needs a case in apply, or its notices change no field.
const QVector<MCodeDocument::ChangeItem> StageItems{
    {Block::Camera, Key::BoundLeft},     {Block::Camera, Key::BoundRight},    {Block::Camera, Key::BoundHigh},
    {Block::Camera, Key::BoundLow},      {Block::Camera, Key::StartX},        {Block::Camera, Key::StartY},
    {Block::StageInfo, Key::LocalCoord}, {Block::StageInfo, Key::Hires},      {Block::StageInfo, Key::XScale},
    {Block::StageInfo, Key::YScale},     {Block::StageInfo, Key::ZOffset},    {Block::StageInfo, Key::ZOffsetLink},
    {Block::PlayerInfo, Key::P1StartX},  {Block::PlayerInfo, Key::P1StartY},  {Block::PlayerInfo, Key::P2StartX},
    {Block::PlayerInfo, Key::P2StartY},
};
const QVector<MCodeDocument::ChangeItem> ScreenpackItems{{Block::Info, Key::LocalCoord}};

} // namespace

MStageInfoListener::~MStageInfoListener()
{
    // The registered callback captures this object, so it must be withdrawn before the object
    // goes; the document must still exist at this point.
    if (document)
        document->unlistenToChanges(this);
}

void MStageInfoListener::setDocument(MCodeDocument* newDocument, MStageSettings* settings)
{
    // Leaves the old document first, so that its lines can't write into the new settings.
    if (document)
        document->unlistenToChanges(this);
    document = newDocument;
    // The settings are only stored here; their fields change when a followed line is applied.
    stageSettings = settings;
    // A stage without these lines must not keep the previous stage's.
    zOffset = 190;
    zOffsetLink = -1;
    p1StartX = p1StartY = p2StartX = p2StartY = 0;
    if (!document)
        return;
    // For other file types nothing is followed, and the owner is still told of the reset fields.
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
    // Commenting out a z offset line of 200 passes null, and zOffset returns to 190.
    apply(group->key(), numberOf(value->key()), removed ? nullptr : value);
    notifyChanged();
}

bool MStageInfoListener::follows(quint32 group, quint32 key)
{
    // Group and key must match in the same entry; the file type plays no part, so a pair from
    // either list passes.
    const auto same = [group, key](const MCodeDocument::ChangeItem& item) {
        return item.groupKey == group && item.valueKey == key;
    };
    return std::any_of(StageItems.begin(), StageItems.end(), same) ||
           std::any_of(ScreenpackItems.begin(), ScreenpackItems.end(), same);
}

void MStageInfoListener::apply(quint32 group, quint32 key, const MValue* value)
{
    // The switch below looks at the key alone, so this test keeps a key of the same name in
    // another group from writing a field.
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
    case Key::BoundLeft:
        setInt(MStageSettings::BoundLeft, &MStageSettings::boundLeft);
        break;
    case Key::BoundRight:
        setInt(MStageSettings::BoundRight, &MStageSettings::boundRight);
        break;
    case Key::BoundHigh:
        setInt(MStageSettings::BoundHigh, &MStageSettings::boundHigh);
        break;
    case Key::BoundLow:
        setInt(MStageSettings::BoundLow, &MStageSettings::boundLow);
        break;
    case Key::StartX:
        setInt(MStageSettings::StartX, &MStageSettings::startX);
        break;
    case Key::StartY:
        setInt(MStageSettings::StartY, &MStageSettings::startY);
        break;
    case Key::LocalCoord:
        if (s && value)
            s->localSize = value->asSize();
        else if (s)
            s->loadDefaults(MStageSettings::LocalSize);
        break;
    case Key::Hires:
        // A line that went counts as false, the same as the default.
        if (s)
            s->highResolution = value && value->asInt() != 0;
        break;
    case Key::XScale:
    case Key::YScale:
        // The fallback 1.0 must agree with MStageSettings::defaultValue.
        if (s)
            (key == Key::XScale ? s->xScale : s->yScale) = value ? value->asReal() : 1.0;
        break;
    case Key::ZOffset:
        // From here on the fields belong to the info itself and are written even without settings;
        // the fallbacks must equal the values setDocument starts from.
        zOffset = toInt(190);
        break;
    case Key::ZOffsetLink:
        zOffsetLink = toInt(-1);
        break;
    case Key::P1StartX:
        p1StartX = toInt(0);
        break;
    case Key::P1StartY:
        p1StartY = toInt(0);
        break;
    case Key::P2StartX:
        p2StartX = toInt(0);
        break;
    case Key::P2StartY:
        p2StartY = toInt(0);
        break;
    default:
        break;
    }
}
