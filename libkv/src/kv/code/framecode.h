#pragma once

#include "kv/code/contactboxcode.h"
#include "kv/code/parentcode.h"
#include "kv/models/propertyitem.h"

#include <QList>
#include <QMetaType>
#include <QPoint>
#include <QPointF>

namespace KV {

class ContactBoxesCode;
class Sprite;

// One frame line of an animation. Its range starts after the previous frame, so that its
// contact boxes and comments belong to it.
class KV_EXPORT FrameCode : public ParentCode, public PropertyItem
{
public:
    enum Flip : quint32 { None = 0, Horizontal = 1, Vertical = 2, Both = 3 };
    struct Blend
    {
        enum Mode : quint32 { None = 0, Addition = 1, Subtraction = 2, Overlay = 3, HardLight = 4, Dodge = 5, Opacity = 6 };
        Mode mode = None;
        double source = 0;
        double destination = 0;
    };

    // Joins the animation above it (after the nearest earlier frame of it).
    FrameCode(const QTextBlock& block, CodeNode* preceding);

    // Row in the parent animation; -1 without parent.
    int index() const;
    ContactBoxesCode* attackBoxes() const { return contactBoxes(ContactBoxCode::Attack); }
    ContactBoxesCode* collisionBoxes() const { return contactBoxes(ContactBoxCode::Collision); }

    int firstLine() const override;
    // "Identifier", "Offset", "Delay", "Scale", "Angle", "Flip", "LoopPoint".
    QStringList propertyNames() const override;

    virtual Sprite* sprite() const = 0;
    virtual void setSprite(Sprite* sprite) = 0;
    virtual int offsetX() const = 0;
    virtual void setOffsetX(int x) = 0;
    virtual int offsetY() const = 0;
    virtual void setOffsetY(int y) = 0;
    virtual QPoint spriteOffset() const = 0;
    virtual QPoint offset() const = 0;
    virtual void setOffset(QPoint offset) = 0;
    // Ticks; negative: shown for ever.
    virtual int delay() const = 0;
    virtual void setDelay(int delay) = 0;
    virtual double scaleX() const = 0;
    virtual void setScaleX(double x) = 0;
    virtual double scaleY() const = 0;
    virtual void setScaleY(double y) = 0;
    virtual QPointF scaleFactor() const = 0;
    virtual void setScaleFactor(QPointF factor) = 0;
    virtual double angle() const = 0;
    virtual void setAngle(double angle) = 0;
    virtual bool flipFlag(Flip flag) const = 0;
    virtual unsigned flipFlags() const = 0;
    virtual void setFlipFlags(unsigned int flags) = 0;
    virtual Blend::Mode blendMode() const = 0;
    virtual void setBlendMode(Blend::Mode mode) = 0;
    virtual double blendSource() const = 0;
    virtual void setBlendSource(double source) = 0;
    virtual double blendDestination() const = 0;
    virtual void setBlendDestination(double destination) = 0;
    virtual Blend blend() const = 0;
    virtual void setBlend(Blend blend) = 0;
    virtual QString contactBoxToString(QList<ContactBoxCode*> boxes) const = 0;
    virtual void contactBoxFromString(const QString& text) = 0;
    virtual void addContactBox(ContactBoxCode::BoxType type, QRect rect) = 0;
    // The attack list when the type has bit 1, else the collision list; the engine finds
    // them in the text, which may change under a frame.
    virtual ContactBoxesCode* contactBoxes(ContactBoxCode::BoxType type) const = 0;
};

} // namespace KV

Q_DECLARE_METATYPE(KV::FrameCode::Blend)
