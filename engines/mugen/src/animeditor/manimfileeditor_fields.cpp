/*
 * Takes values from the animation and frame fields and writes them into the code. Each field slot
 * first asks canChangeFieldValue, drops a value the code already holds, and writes between
 * beginChangeFieldValue and endChangeFieldValue. Frame values go through writeFrame or setFlag;
 * sprite and blend edits then refresh the renderer's record and ask for a redraw. Two slots reach
 * further than one field: one spreads the current blend over the later frames, the other moves the
 * selected boxes between the default and the frame's own lists.
 */
#include "manimfileeditor.h"

#include "animation/manimation.h"
#include "animation/mclsnbox.h"
#include "animation/mclsnlist.h"

#include "kv/code/animations.h"
#include "kv/code/codedocument.h"
#include "kv/core/interface.h"

#include <cmath>

namespace {

// The blend mode written for each transparency choice.
const KV::FrameCode::Blend::Mode mode[] = {KV::FrameCode::Blend::None, KV::FrameCode::Blend::Addition,
                                           KV::FrameCode::Blend::Addition, KV::FrameCode::Blend::Subtraction};

// A field step is 1/256; a smaller difference writes nothing.
bool sameFactor(double a, double b)
{
    return std::fabs(a - b) <= 0.005;
}

} // namespace

MFrame* MAnimFileEditor::editableFrame() const
{
    return canChangeFieldValue() ? frame() : nullptr;
}

void MAnimFileEditor::writeFrame(const std::function<void(MFrame::Properties&)>& change)
{
    // Works on a copy of all properties, so those that `change` leaves alone are written back as
    // they were. frame() is not checked here: callers must have got a frame from editableFrame()
    // first.
    MFrame::Properties p = frame()->properties();
    change(p);
    beginChangeFieldValue();
    frame()->setProperties(p);
    endChangeFieldValue();
}

void MAnimFileEditor::numChanged(int number)
{
    MAnimation* own = canChangeFieldValue() ? animation() : nullptr;
    // An equal number ends here, so a field that was just filled from the code does not write its
    // value back.
    if (!own || own->number() == number)
        return;
    beginChangeFieldValue();
    own->setNumber(number);
    endChangeFieldValue();
    animationCodeChanged(false, false);
}

void MAnimFileEditor::nameChanged(const QString& name)
{
    MAnimation* own = canChangeFieldValue() ? animation() : nullptr;
    if (!own || own->name() == name)
        return;
    beginChangeFieldValue();
    own->setName(name);
    endChangeFieldValue();
    animationCodeChanged(false, false);
}

void MAnimFileEditor::writeSpriteField(qint32 MFrame::Properties::*field, int value)
{
    // The member pointer selects group or index, so both fields share this path. The sprite is
    // looked up after the write, since it depends on the new pair.
    const MFrame* own = editableFrame();
    if (!own || own->properties().*field == value)
        return;
    writeFrame([field, value](MFrame::Properties& p) { p.*field = value; });
    refreshSprite();
    renderer()->update();
}

void MAnimFileEditor::frameGrpChanged(int group)
{
    writeSpriteField(&MFrame::Properties::group, group);
}

void MAnimFileEditor::frameNumChanged(int index)
{
    writeSpriteField(&MFrame::Properties::index, index);
}

void MAnimFileEditor::frameTransChanged(int choice)
{
    const MFrame* own = editableFrame();
    // The range check also keeps `mode[choice]` inside its four entries. A choice the blend
    // already reads as writes nothing, so additive factors set by hand survive choosing 1 again.
    if (!own || choice < 0 || choice > 3 || choice == transparencyChoice(own->blend()))
        return;
    const bool additive = choice == 1 || choice == 2;
    const double destination = choice == 2 ? 0.5 : 1.0;
    // Choices 1 and 2 share the additive mode and differ in the destination: choice 2 writes 1.0
    // and 0.5, and the two fields then get 256 and 128. Choices 0 and 3 leave both factors alone.
    writeFrame([&](MFrame::Properties& p) {
        p.blend.mode = mode[choice];
        if (additive) {
            p.blend.source = 1.0;
            p.blend.destination = destination;
        }
    });
    if (additive) {
        emit setFrameSrc(256);
        emit setFrameDst(int(256 * destination));
    }
    showBlend(frame());
    renderer()->update();
}

void MAnimFileEditor::writeBlendFactor(double KV::FrameCode::Blend::*factor, int field)
{
    const MFrame* own = editableFrame();
    const double value = field / 256.0;
    if (!own || sameFactor(own->blend().*factor, value))
        return;
    writeFrame([factor, value](MFrame::Properties& p) { p.blend.*factor = value; });
    showBlend(frame());
    renderer()->update();
}

void MAnimFileEditor::frameSrcChanged(int source)
{
    writeBlendFactor(&KV::FrameCode::Blend::source, source);
}

void MAnimFileEditor::frameDstChanged(int destination)
{
    writeBlendFactor(&KV::FrameCode::Blend::destination, destination);
}

bool MAnimFileEditor::setFlag(MFrame::ExtraPropertyType type, bool on)
{
    MFrame* own = editableFrame();
    if (!own || own->checkExtraProperty(type) == on)
        return false;
    beginChangeFieldValue();
    own->setExtraProperty(type, on);
    endChangeFieldValue();
    return true;
}

void MAnimFileEditor::frameLoopChanged(bool on)
{
    // The animation is reported as changed only when the flag was really written.
    if (setFlag(MFrame::LoopStart, on))
        animationCodeChanged(true, true);
}

void MAnimFileEditor::frameIBlendChanged(bool on)
{
    setFlag(MFrame::InterpolateBlend, on);
}

void MAnimFileEditor::frameIOffsetChanged(bool on)
{
    setFlag(MFrame::InterpolateOffset, on);
}

void MAnimFileEditor::frameIScaleChanged(bool on)
{
    setFlag(MFrame::InterpolateScale, on);
}

void MAnimFileEditor::frameIAngleChanged(bool on)
{
    setFlag(MFrame::InterpolateAngle, on);
}

void MAnimFileEditor::makeActive()
{
    if (m_interface && !isActive())
        m_interface->switchEditor(this);
}

void MAnimFileEditor::frameAllTrans()
{
    makeActive();
    MAnimation* own = animation();
    const MFrame* shown = frame();
    if (!own || !shown || own->frameCount() < 2)
        return;
    const KV::FrameCode::Blend blend = shown->blend();
    KV::CodeDocument* document = animations()->document();
    beginChangeFieldValue();
    document->beginChange();
    // Starts after the selected frame: with five frames and row 2 selected, rows 3 and 4 take the
    // blend. Their other properties are read and written back unchanged.
    for (unsigned row = own->selectedFrame() + 1; row < own->frameCount(); ++row) {
        if (auto* next = dynamic_cast<MFrame*>(own->frameAt(row))) {
            MFrame::Properties p = next->properties();
            p.blend = blend;
            next->setProperties(p);
        }
    }
    document->endChange();
    endChangeFieldValue();
    animationCodeChanged(false, false);
}

void MAnimFileEditor::boxDef()
{
    makeActive();
    const QList<KV::ContactBoxCode*> boxes = renderer()->selectedContactBoxes();
    MFrame* shown = frame();
    if (boxes.isEmpty() || !shown)
        return;
    // Read every box first: appending rewrites the text the nodes stand on.
    struct Moved
    {
        KV::ContactBoxCode* box;
        unsigned kind;
        MFrame::AppendMode mode;
        QRect rect;
    };
    QList<Moved> moves;
    for (KV::ContactBoxCode* box : boxes) {
        const MCLSNList* list = static_cast<const MCLSNBox*>(box)->list();
        const bool wasDefault = list && list->isDefault();
        // The mode names the opposite list: a box of a default list goes to the frame's own, any
        // other box to the default. Kind 1 is attack, 2 collision.
        moves.append({box, box->boxType() == KV::ContactBoxCode::Attack ? 1u : 2u,
                      wasDefault ? MFrame::FrameList : MFrame::DefaultList, box->rect()});
    }
    animations()->beginChange();
    for (const Moved& move : qAsConst(moves)) {
        if (move.kind == 1)
            shown->appendCLSN1(move.rect, move.mode);
        else
            shown->appendCLSN2(move.rect, move.mode);
        // The append above may have replaced the nodes, so the old box is removed only while it is
        // valid and still a child of its parent.
        const KV::ParentCode* parent = move.box->isValid() ? move.box->parent() : nullptr;
        if (parent && parent->childIndex(move.box) >= 0)
            move.box->remove(true);
    }
    animations()->endChange();
}
