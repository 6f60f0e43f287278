#pragma once

#include "kv/animeditor/animationeditor.h"
#include "kv/code/animationplayer.h"
#include "kv/editor/playbackgroup.h"
#include "kv/graphics/spriteprovider.h"
#include "kv/graphics/timeline.h"

#include <QObject>
#include <QPointer>
#include <QRect>

#include <functional>

class AnimEditTxt;
class QAction;
struct ImportInfo;

namespace KV {

class EditorData;
class Project;
class Sprite;
class TimeLineWidget;

// The animation editor's actions, controls, renderer, player and code dialog; the
// renderer's sprite provider and the timeline's row.
class AnimationEditorPrivate : public QObject, public SpriteProvider, public TimeLine
{
    Q_OBJECT
public:
    // The states the play and stop actions show.
    enum Playback { Playing, Stopped };

    AnimationEditorPrivate(AnimationEditor* editor, ThumbnailsEditor* thumbnails, GraphicsRenderer* renderer,
                           SpriteProvider::Info& info, GraphicsRenderer::ItemType spriteItemType);
    ~AnimationEditorPrivate() override;

    QString name() const override;
    bool markerAtTick(unsigned int tick, Marker& marker) const override;
    unsigned count() const override;
    Info& get(unsigned int index) override;
    const Info& get(unsigned int index) const override;

    bool inCodeView() const;
    void makeActive();
    void forceStop();
    bool isPlaying() const;
    void updateRange();
    void updateFrameRange();
    void updateEnabled();
    void updateFrameEnabled();
    bool usable(bool here) const;
    void updateOnionRange();
    bool updateCurrLine();
    // Puts the code workspace's current line on the current frame, else animation.
    void moveCodeLine();
    void repaint();
    // Leaves nothing of the old list: selection, sprite, boxes, onion sprite.
    void forgetList();
    TimeLineWidget* timeLine() const;
    // The panel's fields and selectors, made when the editor is first shown.
    void createControls();

    AnimationEditor* editor;
    ThumbnailsEditor* thumbnails;
    GraphicsRenderer* renderer;
    Animations* animations = nullptr;
    Sprites* sprites = nullptr;
    Editor* codeEditor = nullptr;
    QAction* editCodeAction = nullptr;
    PlaybackGroup playback;
    QAction* attackBoxAction = nullptr;
    QAction* collisionBoxAction = nullptr;
    QAction* thumbnailActions[4] = {};
    qint32 fieldChangeDepth = 0;
    qint32 updateLock = 0;
    qint32 editCodeGuard = 0;
    qint32 codeChangeGuard = 0;
    AnimationCode* currentAnimation = nullptr;
    FrameCode* currentFrame = nullptr;
    Sprite* currentSprite = nullptr;
    GraphicsRenderer::ItemType spriteItemType;
    // Parented to the main window, which may go first.
    QPointer<AnimEditTxt> codeDialog;
    EditorData* editorData = nullptr;
    AnimationCode* onionAnimation = nullptr;
    Info* info;
    AnimationPlayer player;
    quint32 lastTick = 0;
    qint32 playGuard = 0;

    static QRect s_editTxtGeometry;

public slots:
    void selPosChanged(int index);
    void frameSelPosChanged(int index);
    void prevAnim();
    void nextAnim();
    void prevFrame();
    void nextFrame();
    void playChanged(bool);
    void stopChanged(bool);
    void playAnimation(unsigned int tick);
    void onionSkinChanged(bool on);
    void onionSelPosChanged(int index);
    void onionFrameSelPosChanged(int index);
    void findOnionAnim();

    void frameXChanged(int x);
    void frameYChanged(int y);
    void frameTimeChanged(int time);
    void frameFlipChanged(int index);
    void frameScaleXChanged(double x);
    void frameScaleYChanged(double y);
    void frameAngleChanged(double angle);
    void axisLeft();
    void axisUp();
    void axisRight();
    void axisDown();
    void frameAdd();
    void frameDel();
    void frameAllOffset();
    void frameAllTime();
    void frameAllFlip();
    void frameAllScale();
    void frameAlign();
    void boxAddAChanged(bool checked);
    void boxAddCChanged(bool checked);
    KV::ContactBoxCode* appendContactBox(KV::ContactBoxCode::BoxType type, QRect rect);
    void contactDrawingExit();
    void boxDel();
    void boxDelAll();
    void boxDelAllAnim();
    void boxSwType();
    void boxPrev();
    void boxAllInst();

    void add();
    void del();
    void duplicate();
    void optimize();
    void editCode(bool checked);
    void editCode();
    void codeChanged();
    void editAnimCode();
    void textEditClosed();
    void updateFromText(const QString& text);

    void saveGIF();
    void exportTo();
    void importFrom();
    void projImport();
    void addSel();
    void addAll();
    void newAnim();
    void newAnimAll();

    void setPos(int index);
    void extraAxisChanged(QPoint position);

signals:
    void noFile(bool on);
    void enabled(bool on);
    void frameEnabledExtra(bool on);
    void frameEnabledNC(bool on);
    void frameEnabled(bool on);
    void setSelPos(int index);
    void setPosText(const QString& text);
    void setFrameSelPos(int index);
    void setFramePosText(const QString& text);
    void setFrameX(int x);
    void setFrameY(int y);
    void setFrameTime(int time);
    void setFrameFlip(int index);
    void setFrameScaleX(double x);
    void setFrameScaleY(double y);
    void setFrameAngle(double angle);
    void setOnionSkin(bool on);
    void setOnionSelPos(int index);
    void setOnionFrameSelPos(int index);
    void setOnionText(const QString& text);

private:
    void createActions();
    // A field slot's write of the current frame: under the lock, then outside the code
    // view `showField` (when given) updates the info record, the engine's view follows
    // with `notifyEngine` and the renderer repaints; then the refresh (`reselect`, false).
    void applyField(const std::function<void(FrameCode*)>& write,
                    void (*showField)(SpriteProvider::Info&, const FrameCode*), bool notifyEngine, bool reselect);
    // True without the option "confirm_delete", else the user's answer to the question.
    bool confirmDelete(unsigned titleId, const QString& text) const;
    void copyToNextFrames(void (*copy)(FrameCode* from, FrameCode* to));
    void setDrawingMode(QAction* other, bool checked, ContactBoxCode::BoxType type);
    // Runs the setters of the frame selector's range; the clamped selected frame.
    unsigned clampFrameRange();
    // A warning over the main window titled "File error!".
    void warnFileError(const QString& text) const;
    // Copies the chosen animations in one change, collecting their frames' sprite
    // identifiers once each; the number of animations inserted or replaced.
    unsigned importAnimations(const ImportInfo& info, const Animations& source, QList<QVariant>& spriteIds);
    bool askReplace(const QString& identifier) const;
    // Copies the sprites of `spriteIds` that the edited project lacks, in one change.
    void importSprites(const Project& from, const QList<QVariant>& spriteIds);
    // Inserts one frame per sprite after the selected frame; nothing for no sprites
    // unless `evenNone`.
    void addFrames(const QList<Sprite*>& chosen, bool evenNone);
    // A new animation after the selected one with a frame per sprite.
    void newAnimation(const QList<Sprite*>& chosen, bool evenNone);
};

// Raises a counter for the scope.
class CounterLock
{
public:
    explicit CounterLock(qint32& counter) : m_counter(counter) { ++m_counter; }
    ~CounterLock() { --m_counter; }
    CounterLock(const CounterLock&) = delete;
    CounterLock& operator=(const CounterLock&) = delete;

private:
    qint32& m_counter;
};

} // namespace KV
