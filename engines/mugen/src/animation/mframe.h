#pragma once

#include "mugenglobal.h"

#include "kv/code/framecode.h"

#include <QMetaType>

// One frame line of an animation: "group, image, x, y, time[, flip[, blend[, xscale,
// yscale[, angle]]]]". The setters rewrite the line; the fields follow on the re-parse.
class MFrame : public KV::FrameCode
{
public:
    struct Properties
    {
        qint32 group = -1;
        qint32 image = -1;
        qint32 x = 0;
        qint32 y = 0;
        qint32 time = -1;
        quint8 flip = 0;
        qint32 blendMode = 0;
        double blendSource = 1.0;
        double blendDestination = 1.0;
        double xScale = 1.0;
        double yScale = 1.0;
        float angle = 0;
    };

    MFrame(const QTextBlock& block, KV::CodeNode* preceding, Properties properties);

    const Properties& properties() const { return m_properties; }
    // The text of a frame line.
    static QString text(const Properties& properties);

    // The parser's refresh: an MFrame::Properties value.
    void valueChanged(const QVariant& value) override;

    QVariant property(const QString& name) const override;
    void setProperty(const QString& name, const QVariant& value) override;

    // Sprites are looked up by the animation editor; the line keeps only group and image.
    KV::Sprite* sprite() const override;
    void setSprite(KV::Sprite* sprite) override;
    int offsetX() const override;
    void setOffsetX(int x) override;
    int offsetY() const override;
    void setOffsetY(int y) override;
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
    QString contactBoxToString(QList<KV::ContactBoxCode*> boxes) const override;
    void contactBoxFromString(const QString& text) override;
    void addContactBox(KV::ContactBoxCode::BoxType type, QRect rect) override;

private:
    void write(const Properties& properties);

    Properties m_properties;
};
Q_DECLARE_METATYPE(MFrame::Properties)
