#pragma once

#include "kv/code/contactboxcode.h"
#include "kv/editor/codefileeditor.h"
#include "kv/graphics/graphicsrenderer.h"
#include "kv/graphics/spriteprovider.h"

#include <memory>

namespace KV {

class AnimationCode;
class AnimationEditorPrivate;
class Animations;
class FrameCode;
class GraphicsWorkspace;
class Sprites;
class ThumbnailsEditor;

// The editor of animation files. In the graphics view it installs its renderer in the
// graphics pane, plays the current animation on the pane's timeline and edits frames and
// contact boxes through named actions and controls; in the code view it is the code-file
// editor of the file's text. Engines derive from it and supply the box text format, the
// GIF writer and the new-animation dialog.
class KV_EXPORT AnimationEditor : public CodeFileEditor
{
    Q_OBJECT
public:
    // `renderer` is owned; `info` is the record the renderer reads for the frame sprite
    // shown under `spriteItemType`, and must outlive the editor.
    AnimationEditor(CodeWorkspace* codeWorkspace, GraphicsWorkspace* graphicsWorkspace,
                    ThumbnailsEditor* thumbnails, GraphicsRenderer* renderer, SpriteProvider::Info& info,
                    GraphicsRenderer::ItemType spriteItemType);
    ~AnimationEditor() override;

    QAction* action() const override;
    const char* name() const override;
    unsigned areas() const override;
    void activate() override;
    void deactivate() override;
    void reconfig() override;
    void retranslate() override;
    QList<ProjectFile::SearchResult> find(const RegExp& pattern, unsigned flags) override;
    void replace(const QList<ProjectFile::SearchResult>& results, const QString& text) override;
    int canEditFileType() const override;
    void navigateTo(unsigned line, unsigned column) override;
    // Null, or a file that is no animation list, leaves the editor without a list and
    // forgets every animation, frame and sprite of the old one.
    void setCurrentFile(ProjectFile* file) override;
    void cut() override;
    void copy() override;
    void paste() override;
    void currLineChanged(int line) override;
    // The animation-text view's document takes the code workspace's font.
    void workspaceFontChanged(const QFont& font) override;

    // Called when playback stops.
    virtual void stoppedAnimation();
    // The new current animation (null for none) after every change of the selector.
    virtual void animationChanged(AnimationCode* animation);
    virtual void animationCountChanged();
    // Places the main cross at the frame's offset (the origin for null).
    virtual void frameChanged(FrameCode* frame);
    virtual void onionFrameChanged(FrameCode* frame);
    // Every playback step, with the frame that follows and the tick inside the current one;
    // true when it drew an in-between picture.
    virtual bool interpolateFrames(FrameCode* next, unsigned tickInFrame);
    virtual QPoint offsetToParentFromInterpolation(QPoint offset) const;
    // Whether frames have scale and angle.
    virtual bool extraPropertiesAvailable() const = 0;
    // Adds a box to the frame's code; the new box, null when refused.
    virtual ContactBoxCode* appendContactBox(FrameCode* frame, ContactBoxCode::BoxType type, QRect rect) = 0;
    // Replaces the boxes of `to` by copies of those of `from`.
    virtual void copyContactBoxes(FrameCode* from, FrameCode* to) = 0;
    virtual bool saveGIF(const AnimationCode* animation, float scale, float velocity,
                         const QString& fileName) const = 0;
    // Asks for a new animation's identifier, name and first time; true when confirmed.
    virtual bool newAnimationInformation(QString& identifier, QString& name, int& time) = 0;

    GraphicsRenderer* renderer() const;
    CodeWorkspace* codeWorkspace() const;
    GraphicsWorkspace* graphics() const { return graphicsWorkspace; }
    Sprites* sprites() const;
    Animations* animations() const;
    AnimationCode* currentAnimation() const;
    FrameCode* currentFrame() const;
    // Refreshes the selectors and everything that follows them.
    void update();
    // The refresh after an edit: `reselect` (graphics view) or `force` selects the
    // animation again, which recomputes the frame label, the timeline and the markers.
    void animationCodeChanged(bool reselect, bool force);

    // Field handlers of engines write a value only while this is true.
    bool canChangeFieldValue() const;
    void beginChangeFieldValue();
    void endChangeFieldValue();
    bool changeNotFromField() const;
    // A separate code editor `other`, or the toggle between this editor's two views.
    void setEditCodeMode(bool separate, Editor* other);

signals:
    void enabled(bool on);
    void frameEnabled(bool on);
    void frameEnabledNC(bool on);
    void frameEnabledExtra(bool on);

protected slots:
    virtual void itemMoved(KV::GraphicsRenderer::ItemType type, int index, QPoint pos);
    virtual void itemReleased(KV::GraphicsRenderer::ItemType type, int index, QPoint pos);

private slots:
    void cursorChanged(QPoint pos) override;

protected:
    // The fields and selectors of the panel; engines add theirs after these.
    void createControls() override;

    GraphicsWorkspace* graphicsWorkspace;

private:
    // The graphics view's status fields: the cursor's position text and the guides.
    void showGraphicsStatus(const QString& position);

    friend class AnimationEditorPrivate;
    std::unique_ptr<AnimationEditorPrivate> d;
};

} // namespace KV
