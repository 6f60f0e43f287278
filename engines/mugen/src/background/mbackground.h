#pragma once

#include "background/mbackgrounddrawrecord.h"
#include "background/mbg.h"
#include "parser/mdescriptorids.h"

#include "kv/code/animationplayer.h"
#include "kv/code/framecode.h"
#include "kv/media/subitem.h"

#include <QPoint>
#include <QPointF>
#include <QRect>

class MBackgroundDef;

namespace KV {
class AnimationCode;
class Sprite;
} // namespace KV

// A background element block: "[BG name]" and its screen forms. Its fields mirror the last
// line of each key of the block; the setters rewrite, append or remove that line, and the
// fields follow when the document reads the line.
class MBackground : public MBG
{
public:
    enum WindowMode : unsigned { NoWindow = 0, Window = 1, MaskWindow = 2 };
    enum ParallaxMode : unsigned { Width = 0, ParalWidth = 1, XScale = 2 };
    struct Sin
    {
        double amplitude = 0;
        double period = 0;
        double offset = 0;
    };
    // The settings of the block, as its lines give them.
    struct Settings
    {
        unsigned type = MDescriptorIds::Element::Normal;
        KV::SubItem spriteItem{-1, 0};
        int animationNo = -1;
        int id = 0;
        bool positionLink = false;
        int layerNo = 0;
        QPointF start{0, 0};
        QPointF delta{1, 1};
        QPoint tile{0, 0};
        QPoint tileSpacing{0, 0};
        bool mask = false;
        unsigned blendType = MDescriptorIds::Word::Default;
        QPoint alpha{256, 256};
        QPointF velocity{0, 0};
        Sin sinX;
        Sin sinY;
        QPointF scaleStart{1, 1};
        QPointF scaleDelta{0, 0};
        double zoomDelta = 1;
        WindowMode windowMode = NoWindow;
        QRect window{QPoint(0, 0), QPoint(-1, -1)};
        QPointF windowDelta{0, 0};
        ParallaxMode parallaxMode = Width;
        QPointF parallax{0, 0};
        double yScaleStart = 100;
        double yScaleDelta = 0;
    };
    // What the playback keeps between ticks; a reset brings it back to the settings.
    struct Playback
    {
        bool enabled = true;
        QPointF positionOffset;
        QPointF currentVelocity;
        int sinXTime = 0;
        int sinYTime = 0;
        Sin currentSinX;
        Sin currentSinY;
        // The sprite of `spriteItem` when last looked up; not owned.
        const KV::Sprite* cachedSprite = nullptr;
        MBackgroundDrawRecord record;
        KV::AnimationPlayer animationPlayer;
    };

    // `newStyle` when the document is written for engine version 1.0 or later.
    MBackground(const QTextBlock& block, KV::CodeNode* preceding, unsigned id, const QString& name,
                const QString& word, bool newStyle);
    ~MBackground() override;

    // The definition that lists the element; null when none does.
    MBackgroundDef* definition() const { return m_definition; }
    // A header with another word may belong to another definition.
    void valueChanged(const QVariant& value) override;

    // What the block's lines say now.
    const Settings& settings() const
    {
        refreshLines();
        return m_settings;
    }
    unsigned type() const { return settings().type; }
    bool isVisible() const { return m_visible; }
    // Shows or hides the element in the preview; no text changes.
    void setVisible(bool visible);

    // The sprite of `spriteItem` in the project's sprite archive; null when none.
    KV::Sprite* sprite() const;
    // The action `animationNo` of the project's animation file; null when none.
    KV::AnimationCode* animation() const;
    KV::FrameCode::Blend::Mode blendMode() const;
    double blendSource() const;
    double blendDestination() const;
    KV::FrameCode::Blend blend() const;
    QString transName(int keyword) const;

    void setID(int id);
    void setLayerNo(int layer);
    void setPositionLink(bool on);
    void setMask(bool on);
    void setAnimationNo(int number);
    void setAnimation(KV::AnimationCode* animation);
    void setSpriteGroup(int group);
    void setSpriteNumber(int number);
    void setSpriteItem(KV::SubItem item);
    void setSprite(const KV::Sprite* sprite);
    void setStartX(double x);
    void setStartY(double y);
    void setStart(QPointF start);
    void setDeltaX(double x);
    void setDeltaY(double y);
    void setDelta(QPointF delta);
    void setVelocityX(double x);
    void setVelocityY(double y);
    void setVelocity(QPointF velocity);
    void setScaleStartX(double x);
    void setScaleStartY(double y);
    void setScaleStart(QPointF scale);
    void setScaleDeltaX(double x);
    void setScaleDeltaY(double y);
    void setScaleDelta(QPointF delta);
    void setWindowDeltaX(double x);
    void setWindowDeltaY(double y);
    void setWindowDelta(QPointF delta);
    void setTileX(int x);
    void setTileY(int y);
    void setTile(QPoint tile);
    void setTileSpacingX(int x);
    void setTileSpacingY(int y);
    void setTileSpacing(QPoint spacing);
    void setSinXAmpl(double amplitude);
    void setSinXPeriod(double period);
    void setSinXOffset(double offset);
    void setSinX(Sin sin);
    void setSinYAmpl(double amplitude);
    void setSinYPeriod(double period);
    void setSinYOffset(double offset);
    void setSinY(Sin sin);
    void setZoomDelta(double delta);
    void setYScaleStart(double scale);
    void setYScaleDelta(double delta);

    // Rewrites the type line and drops the lines the new type does not read; one undo step.
    void setType(MDescriptorIds::Element::Type type);
    // Rewrites the trans line with its alpha line; one undo step.
    void setBlendType(int keyword);
    void setBlendMode(KV::FrameCode::Blend::Mode mode);
    // Sets the alpha factors' trans type with them; one undo step.
    void setBlendSource(double factor);
    void setBlendDestination(double factor);
    void setBlend(KV::FrameCode::Blend blend);
    // Replaces the parallax line by one of the other form, converting the values through
    // the sprite's width when it has one.
    void setParallaxMode(ParallaxMode mode);
    // Widths are rounded to whole pixels; scales are kept as they are.
    void setParallaxTop(double top);
    void setParallaxBottom(double bottom);
    void setParallax(QPointF values);
    // The widths of the sprite `item`, or neutral scales in xscale mode.
    void setParallaxForSprite(KV::SubItem item);
    // Replaces the window line by one of the other kind, or removes it; the new window is
    // the old one moved by half the stage width, or the whole stage.
    void setWindowMode(WindowMode mode);
    void setWindowLeft(int left);
    void setWindowTop(int top);
    void setWindowRight(int right);
    void setWindowBottom(int bottom);
    void setWindow(const QRect& window);
    void setWindow(WindowMode mode, const QRect& window);

    Playback playback;

private:
    friend class MBackgroundDef;

    // Reads every line of the block; the last line of a key wins.
    void readLines() const override;
    unsigned defaultTrans() const;
    KV::Sprite* spriteOf(KV::SubItem item) const;
    // The trans line of `keyword` by the rule; the version's default removes it.
    void writeTrans(unsigned keyword);
    void writeAlpha(QPoint alpha);
    void removeAlpha();
    // Sets alpha component 0 (source) or 1 (destination) with the trans type it gives.
    void setBlendFactor(int component, double factor);
    // The parallax line of the current mode; null when none.
    MValue* parallaxLine() const;
    // The current mode's line takes `values`, or is appended holding `appended`.
    void writeParallax(QPointF values, QPointF appended);
    // The rule of the single-key setters: the key's last line takes the value, goes when
    // the value is the default, or is appended as `text`.
    void write(quint32 key, const QVariant& value, const QVariant& defaultValue, const QString& text);
    void writePoint(quint32 key, QPointF value, QPointF current, QPointF defaultValue);
    void writeSin(quint32 key, const Sin& value, const Sin& current);
    // The last line of `key` becomes "word = text", or the line is appended.
    void writeLine(quint32 key, const QString& word, const QString& text);
    // The window line of `mode` with `window`, in place of the current mode's line.
    void writeWindow(WindowMode mode, const QRect& window);

    mutable Settings m_settings;
    bool m_newStyle;
    bool m_visible = true;
    MBackgroundDef* m_definition = nullptr;
};
