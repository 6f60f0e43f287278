#pragma once

#include "mugenglobal.h"

#include "kv/code/framecode.h"

#include <QMetaType>

class MCLSNList;
class MDefine;

// One frame line of an animation: "group, index, x, y, ticks[, flip[, blend[, xscale,
// yscale[, angle]]]]". The setters rewrite the line; the fields follow on the re-parse.
// Flag lines and box lists are found in the text above the line whenever they are asked
// for, so they always match what a fresh read of the file gives.
class MFrame : public KV::FrameCode
{
public:
    struct Properties
    {
        qint32 group = 0;
        qint32 index = 0;
        qint32 x = 0;
        qint32 y = 0;
        qint32 ticks = 0;
        quint8 flip = 0;
        Blend blend = {Blend::None, 1.0, 1.0};
        double xScale = 1.0;
        double yScale = 1.0;
        float angle = 0;
    };
    // The flag lines a frame can carry, in the order of their slots.
    enum ExtraPropertyType : unsigned {
        LoopStart = 0,
        InterpolateBlend = 1,
        InterpolateOffset = 2,
        InterpolateScale = 3,
        InterpolateAngle = 4,
    };
    // Where appendCLSN1()/appendCLSN2() put a box: the frame's list whatever it is, a list
    // of the frame alone, or a default list.
    enum AppendMode : unsigned { CurrentList = 0, FrameList = 1, DefaultList = 2 };

    MFrame(const QTextBlock& block, KV::CodeNode* preceding, const Properties& properties);
    // Registers the value types the parser hands over.
    static void registerTypes();

    const Properties& properties() const { return m_properties; }
    // Stores the record and rewrites the line unless it reads the same.
    void setProperties(const Properties& properties);
    // The text of a frame line.
    static QString text(const Properties& properties);

    // The flag line of that kind that applies to this frame; null when none does.
    MDefine* extraProperty(ExtraPropertyType type) const;
    bool checkExtraProperty(ExtraPropertyType type) const { return extraProperty(type) != nullptr; }
    // Adds the flag line above the frame's boxes, or removes it.
    void setExtraProperty(ExtraPropertyType type, bool on);

    // Flag lines and box lists hang on a frame without being rows of the outline.
    int childIndex(KV::CodeNode* node) const override;
    void valueChanged(const QVariant& value) override;

    QStringList propertyNames() const override;
    QVariant property(const QString& name) const override;
    void setProperty(const QString& name, const QVariant& value) override;

    // The sprite (group, index) of the project's sprite archive; null when there is none.
    KV::Sprite* sprite() const override;
    void setSprite(KV::Sprite* sprite) override;
    int offsetX() const override;
    void setOffsetX(int x) override;
    int offsetY() const override;
    void setOffsetY(int y) override;
    // The frame's offset plus the sprite's own.
    QPoint spriteOffset() const override;
    QPoint offset() const override;
    void setOffset(QPoint offset) override;
    int delay() const override;
    void setDelay(int delay) override;
    double scaleX() const override;
    void setScaleX(double x) override;
    double scaleY() const override;
    void setScaleY(double y) override;
    QPointF scaleFactor() const override;
    void setScaleFactor(QPointF factor) override;
    double angle() const override;
    void setAngle(double angle) override;
    bool flipFlag(Flip flag) const override;
    unsigned flipFlags() const override;
    void setFlipFlags(unsigned int flags) override;
    Blend::Mode blendMode() const override;
    void setBlendMode(Blend::Mode mode) override;
    double blendSource() const override;
    void setBlendSource(double source) override;
    double blendDestination() const override;
    void setBlendDestination(double destination) override;
    Blend blend() const override;
    void setBlend(Blend blend) override;

    // The nearest list of the type above the frame, a frame's own list before a default
    // one.
    KV::ContactBoxesCode* contactBoxes(KV::ContactBoxCode::BoxType type) const override;
    // Adds a box of that type to the list `mode` asks for, creating the list when needed.
    KV::ContactBoxCode* appendCLSN1(const QRect& rect, AppendMode mode);
    KV::ContactBoxCode* appendCLSN2(const QRect& rect, AppendMode mode);
    // A frame's own list, or a default list for a type with bit 4.
    void addContactBox(KV::ContactBoxCode::BoxType type, QRect rect) override;
    // The exchange text of the boxes: one header per kind and default state, then the
    // boxes renumbered from 0.
    QString contactBoxToString(QList<KV::ContactBoxCode*> boxes) const override;
    // Adds the boxes of an exchange text, as one change.
    void contactBoxFromString(const QString& text) override;

    // The nearest list of `kind` (1 or 2) among the frame's lines that is default or not;
    // null when none.
    MCLSNList* listAbove(unsigned kind, bool isDefault) const;

private:
    KV::ContactBoxCode* append(unsigned kind, const QRect& rect, AppendMode mode);

    Properties m_properties;
};
Q_DECLARE_METATYPE(MFrame::Properties)
