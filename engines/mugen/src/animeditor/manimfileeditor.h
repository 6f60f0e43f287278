#pragma once

#include "mugenglobal.h"

#include "animation/mframe.h"
#include "graphics/mgraphicsrenderer.h"

#include "kv/animeditor/animationeditor.h"

#include <functional>
#include <memory>

class MAnimation;
class MCodeDocument;

// The engine's editor of animations: AIR files and the animations of screen definitions.
// Over the core editor it edits the engine's frame fields (sprite, transparency, loop start,
// interpolation flags) through the frame lines, draws the frame's sprite at the offset
// cross with its blending, previews interpolation while playing, copies and switches
// contact boxes and picks the sprite file of a fight screen's animations.
class MAnimFileEditor : public KV::AnimationEditor
{
    Q_OBJECT
public:
    MAnimFileEditor(KV::CodeWorkspace* code, KV::GraphicsWorkspace* graphics, KV::ThumbnailsEditor* thumbnails);
    ~MAnimFileEditor() override;

    void release() override;
    void activate() override;
    void deactivate() override;
    bool canClose(const KV::ProjectFile* file) const override;
    void setCurrentFile(KV::ProjectFile* file) override;
    void stoppedAnimation() override;
    void animationChanged(KV::AnimationCode* animation) override;
    void frameChanged(KV::FrameCode* frame) override;
    void onionFrameChanged(KV::FrameCode* frame) override;
    // False, showing nothing new, when there is no next frame, the current frame lasts 0
    // ticks or for ever, or the next frame interpolates nothing.
    bool interpolateFrames(KV::FrameCode* next, unsigned tick) override;
    QPoint offsetToParentFromInterpolation(QPoint offset) const override;
    bool extraPropertiesAvailable() const override;
    KV::ContactBoxCode* appendContactBox(KV::FrameCode* frame, KV::ContactBoxCode::BoxType type, QRect rect) override;
    // Replaces the target's box lines by the source's, as text; one code change.
    void copyContactBoxes(KV::FrameCode* source, KV::FrameCode* target) override;
    bool saveGIF(const KV::AnimationCode* animation, float scale, float velocity,
                 const QString& path) const override;
    bool newAnimationInformation(QString& identifier, QString& name, int& delay) override;

    // Writes the animation as an animated GIF through the safe save; false, leaving the
    // target as it was, for an animation without frames or a failing write.
    static bool saveGIF(const MAnimation* animation, float scale, float velocity, const QString& path);
    // Bit 0 of `flags` the attack (else collision) list, bit 2 the default (else the
    // frame's own) list.
    KV::ContactBoxCode* appendContactBoxDef(KV::FrameCode* frame, int flags, QRect rect);

    // The record the renderer draws the frame's sprite with.
    const MGraphicsRenderer::SpriteInfo& spriteInfo() const { return *m_info; }

signals:
    void transEnabled(bool on);
    void setNumber(int number);
    void setName(const QString& name);
    void setFrameGrp(int group);
    void setFrameNum(int index);
    void setFrameTrans(int choice);
    void setFrameSrc(int source);
    void setFrameDst(int destination);
    void setFrameLoop(bool on);
    void setFrameIBlend(bool on);
    void setFrameIOffset(bool on);
    void setFrameIScale(bool on);
    void setFrameIAngle(bool on);

public slots:
    void frameAllTrans();
    void boxDef();
    void numChanged(int number);
    void nameChanged(const QString& name);
    void frameGrpChanged(int group);
    void frameNumChanged(int index);
    void frameTransChanged(int choice);
    void frameSrcChanged(int source);
    void frameDstChanged(int destination);
    void frameLoopChanged(bool on);
    void frameIBlendChanged(bool on);
    void frameIOffsetChanged(bool on);
    void frameIScaleChanged(bool on);
    void frameIAngleChanged(bool on);

private:
    MAnimFileEditor(KV::CodeWorkspace* code, KV::GraphicsWorkspace* graphics, KV::ThumbnailsEditor* thumbnails,
                    MGraphicsRenderer::SpriteInfo* info);
    // The choice of the transparency combo a blend reads as.
    static int transparencyChoice(const KV::FrameCode::Blend& blend);
    void declareActions();
    // The engine's frame fields, after the core's.
    void createControls() override;
    MGraphicsRenderer* engineRenderer() const;
    MAnimation* animation() const;
    MFrame* frame() const;
    // The current frame when a field edit may be written, else null.
    MFrame* editableFrame() const;
    // Rewrites the current frame's line with `change` applied, as one field change.
    void writeFrame(const std::function<void(MFrame::Properties&)>& change);
    // Sets or clears a flag line of the current frame; false when nothing was written.
    bool setFlag(MFrame::ExtraPropertyType type, bool on);
    void makeActive();
    // The group or index of the frame's sprite; the sprite is looked up again.
    void writeSpriteField(qint32 MFrame::Properties::*field, int value);
    // The source or destination factor from a field value in 256ths.
    void writeBlendFactor(double KV::FrameCode::Blend::*factor, int field);
    // After a group or index edit: the sprite looked up again.
    void refreshSprite();
    // Places the record at the sprite's axis, as the frame's flips mirror it; false
    // without a sprite.
    bool placeSprite(const MFrame* shown);
    void showBlend(const MFrame* shown);
    void showBoxes(MFrame* shown);
    // Selects the first sprite file whose name ends with the [Files] value of `key`.
    static void switchToSFF(KV::Project& project, const MCodeDocument& definition, quint32 key);
    // Selects the sprite file of a fight screen for the animations shown.
    void chooseFightSprites(KV::ProjectFile* file);

    std::unique_ptr<MGraphicsRenderer::SpriteInfo> m_info;
    const MFrame* m_next = nullptr;
    unsigned m_tick = 0;
};
