#pragma once

#include "mugenglobal.h"

#include "bgview/mbackgroundsprites.h"
#include "graphics/mgraphicsrenderer.h"

#include "kv/graphics/graphicsrenderer.h"
#include "kv/graphics/timeline.h"

#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QTimer>
#include <QVector>

class MAnimations;
class MBackgroundControllers;
class MBackgroundDef;
class MBackgrounds;
class MSprites;
class MStageInfo;

namespace KV {
class GraphicsWorkspace;
class ProjectFile;
class TimeLineWidget;
} // namespace KV

// The preview of one background definition in the graphics pane: it plays the definition
// tick by tick through the pane's timeline (play, pause, stop), draws the stage's camera
// and player starts, shows the view's status texts and passes the renderer's edits of
// elements on to its owner.
class MBackgroundView : public QObject
{
    Q_OBJECT
public:
    enum PlaybackState { Play = 0, Pause = 1, Stop = 2 };
    Q_ENUM(PlaybackState)

    // The view's row in the timeline: unnamed, without markers.
    class Data : public KV::TimeLine
    {
    public:
        QString name() const override;
        bool markerAtTick(unsigned int tick, Marker& marker) const override;
    };

    // `editable`: the renderer lets the user drag, scale and clip the elements.
    MBackgroundView(KV::GraphicsWorkspace* workspace, bool editable);
    ~MBackgroundView() override;

    // The owner's stage settings holder (not owned), set before activate().
    void setStageInfoHolder(MStageInfo* holder) { stageInfoHolder = holder; }
    MGraphicsRenderer* graphicsRenderer() const { return renderer; }
    PlaybackState playbackState() const { return state; }
    MBackgrounds* backgrounds() const { return currentFile; }
    MBackgroundDef* definition() const { return currentDef; }

    // While the owning editor is shown.
    void activate();
    void deactivate();
    void setState(PlaybackState state);
    // Stops the view; true when the file changed. Null or a file without backgrounds shows
    // nothing.
    bool setCurrentFile(KV::ProjectFile* file);
    // Stops the view and shows the definition, followed by `extra` records when given (not
    // owned); true when something changed.
    bool setCurrentDef(MBackgroundDef* def, QVector<MGraphicsRenderer::SpriteInfo>* extra = nullptr);
    void resetPlayback();
    // Plays the timeline's tick again from a reset, now or 1000 ms after the last request.
    void refreshTick();
    void refreshTickDelayed();

    // The stage settings holder's change callback; `view` is the view.
    static void stageModified(void* view);

signals:
    void modified();
    void codeChanged();
    void defCountChanged();
    void tickChanged(unsigned int tick);
    void beforeTickUpdate(unsigned int tick);
    void stateChanged(MBackgroundView::PlaybackState state);
    void spriteMoved(int index, QPoint moveOffset);
    void spriteReleased(int index, QPoint moveOffset);
    void spriteScaled(int index, QPointF scale);
    void spriteWindowChanged(int index, QRect window);
    void spriteSelected(int index);

public slots:
    void playBG(unsigned int tick);
    void cursorChanged(QPoint pos);
    void itemMoved(KV::GraphicsRenderer::ItemType type, int index, QPoint moveOffset);
    void itemReleased(KV::GraphicsRenderer::ItemType type, int index, QPoint moveOffset);
    void spritesUpdated();
    void delayedTick();
    void visibilityChanged(unsigned int index);
    void extraAxisChanged(QPoint axis);

private:
    // The count of definitions changed: the shown one may be gone.
    void definitionsChanged();
    KV::TimeLineWidget* timeLineWidget() const;
    void stopActions();
    void startActions();
    void connectFile(bool on);
    void selectSpriteFile();
    // The number of ticks to play for `tick`, after a reset when the definition is there
    // or past it already.
    unsigned ticksTo(unsigned tick);
    void placeStartCrosses();

    KV::GraphicsWorkspace* workspace;
    MStageInfo* stageInfoHolder = nullptr;
    MGraphicsRenderer* renderer;
    Data timeLine;
    MSprites* sprites = nullptr;
    MAnimations* animations = nullptr;
    MBackgrounds* currentFile = nullptr;
    MBackgroundDef* currentDef = nullptr;
    MBackgroundControllers* controllers = nullptr;
    PlaybackState state = Stop;
    quint32 lastTick = 0;
    bool editable;
    QTimer refreshTimer;
    // The definition's records as the renderer draws them.
    MBackgroundSprites records;
    // While a tick plays: a Visible controller announces itself then, and replaying from
    // there would play the tick twice.
    bool playing = false;
};
