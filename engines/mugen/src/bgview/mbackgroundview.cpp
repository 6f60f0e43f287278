/*
 * Turns tick changes of the timeline into played ticks of the current background definition.
 * activate() connects the timeline to playBG(), which works out how many ticks are due, plays
 * them, lets the last one fill the elements' draw records and asks for a repaint; spritesUpdated()
 * then applies the parallax step to those same records. Changing the file, the definition or the
 * set of definitions stops playback, and the pointers to the old objects are let go in a fixed
 * order. Edits made in the renderer travel the other way, as signals to the owner.
 */
#include "mbackgroundview.h"

#include "animation/manimations.h"
#include "background/mbackground.h"
#include "background/mbackgroundcontrollers.h"
#include "background/mbackgrounddef.h"
#include "background/mbackgrounddefmodel.h"
#include "background/mbackgrounds.h"
#include "background/mstageinfo.h"
#include "bgview/proxyspriteprovider.h"
#include "document/mcodedocument.h"
#include "media/msprites.h"
#include "nodes/mgroup.h"
#include "nodes/mvalue.h"
#include "parser/mdescriptorids.h"

#include "kv/core/interface.h"
#include "kv/graphics/graphicsworkspace.h"
#include "kv/graphics/timelinewidget.h"
#include "kv/project/project.h"

#include <QStringList>
#include <QToolBar>
#include <QWidget>

#include <algorithm>
#include <charconv>

namespace {

// The shortest text that reads back as the same float: widened to a double, a rate shows
// digits its measurement never had.
QString shortestText(float value)
{
    // The shortest form of a float fits easily in 32 characters. to_chars() writes no terminating
    // zero, so the length comes from the returned end. 59.9f gives "59.9", where its double value
    // begins 59.9000015.
    char digits[32];
    const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    return QString::fromLatin1(digits, int(end - digits));
}

// The parts of a path, "\" read as "/", without empty and "." parts.
QStringList pathParts(const QString& path)
{
    // replace() works in place, hence the copy of the path. "./stages\kfm.sff" becomes "stages"
    // and "kfm.sff"; a ".." part is kept and compared like a name.
    QStringList parts = QString(path).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'));
    parts.removeAll(QString());
    parts.removeAll(QStringLiteral("."));
    return parts;
}

// Whether the file's path ends with the parts of `name`, each compared whole and without
// case, so that "xstage.sff" is not "stage.sff".
bool namesFile(const QString& fileName, const QString& name)
{
    const QStringList file = pathParts(fileName);
    const QStringList wanted = pathParts(name);
    // Without parts to compare, the loop would accept every file, and a name longer than the path
    // would make `skip` negative.
    if (wanted.isEmpty() || wanted.size() > file.size())
        return false;
    // Lines the name up with the end of the path: four parts in the file and two wanted give 2, so
    // parts 2 and 3 are compared.
    const int skip = file.size() - wanted.size();
    for (int i = 0; i < wanted.size(); ++i) {
        if (file.at(skip + i).compare(wanted.at(i), Qt::CaseInsensitive) != 0)
            return false;
    }
    return true;
}

// A null block and a block without the key both give an empty string, which selectSpriteFile()
// takes as "not named here".
QString sprLine(const MGroup* block)
{
    const MValue* line = block ? block->valueFromKeyInt(MDescriptorIds::Key::Spr) : nullptr;
    return line ? line->value().toString() : QString();
}

// Only one replay of a changed visibility at a time, in the whole program.
bool s_replayingVisibility = false;

} // namespace

QString MBackgroundView::Data::name() const
{
    return QString();
}

bool MBackgroundView::Data::markerAtTick(unsigned int, Marker&) const
{
    return false;
}

// The renderer is wired up once for the life of the view, but the workspace gets it only in
// activate(). The timeline is connected there too, so an inactive view does not play along.
MBackgroundView::MBackgroundView(KV::GraphicsWorkspace* graphics, bool edits)
    : workspace(graphics), renderer(new MGraphicsRenderer), editable(edits)
{
    renderer->setItemPositionMode(KV::GraphicsRenderer::MainCrossItem, 1, 0, 0);
    renderer->setItemPositionMode(KV::GraphicsRenderer::SecondaryCrossItem, 1, 0, 0);
    connect(workspace, &KV::GraphicsWorkspace::extraAxisChanged, this, &MBackgroundView::extraAxisChanged);
    connect(renderer, &KV::GraphicsRenderer::itemMoved, this, &MBackgroundView::itemMoved);
    connect(renderer, &KV::GraphicsRenderer::itemReleased, this, &MBackgroundView::itemReleased);
    // Scaling, clipping and selecting pass straight on to the view's own signals. Moves and
    // releases go through slots, because their handling depends on the type of the item.
    connect(renderer, &KV::GraphicsRenderer::spriteScaled, this, &MBackgroundView::spriteScaled);
    connect(renderer, &MGraphicsRenderer::windowChanged, this, &MBackgroundView::spriteWindowChanged);
    connect(renderer, &KV::GraphicsRenderer::spriteSelected, this, &MBackgroundView::spriteSelected);
    connect(renderer, &KV::GraphicsRenderer::cursorChanged, this, &MBackgroundView::cursorChanged);
    connect(renderer, &MGraphicsRenderer::spritesUpdated, this, &MBackgroundView::spritesUpdated);
    refreshTimer.setSingleShot(true);
    refreshTimer.setInterval(1000);
    connect(&refreshTimer, &QTimer::timeout, this, &MBackgroundView::delayedTick);
}

MBackgroundView::~MBackgroundView()
{
    // Another renderer may be set by now and must stay; ours must not remain there after its
    // deletion.
    if (workspace->renderer() == renderer)
        workspace->setRenderer(nullptr);
    // The callback is cleared only while it still carries this view, so that one installed for
    // another view survives.
    if (stageInfoHolder && stageInfoHolder->changedCallbackData == this) {
        stageInfoHolder->changedCallback = nullptr;
        stageInfoHolder->changedCallbackData = nullptr;
    }
    // The renderer may still point to `records`, a member that is destroyed after this body, so
    // the renderer has to go first.
    delete renderer;
}

KV::TimeLineWidget* MBackgroundView::timeLineWidget() const
{
    return workspace->timeLine();
}

void MBackgroundView::activate()
{
    if (stageInfoHolder) {
        stageInfoHolder->changedCallback = &MBackgroundView::stageModified;
        stageInfoHolder->changedCallbackData = this;
    }
    KV::Interface* ui = KV::Interface::instance();
    if (ui)
        ui->switchWorkspace(workspace);
    workspace->setRenderer(renderer);
    // A repeated activation must not connect twice: the second playBG() for the same tick would
    // reset the definition and play everything again.
    connect(timeLineWidget(), &KV::TimeLineWidget::tickChanged, this, &MBackgroundView::playBG,
            Qt::UniqueConnection);
    timeLineWidget()->addTimeLine(&timeLine);
    workspace->toolBar()->setVisible(false);
    if (ui) {
        const bool native = ui->option(QStringLiteral("native_painting"), QVariant()).toBool();
        ui->setStatusText(2, tr("Renderer: %1").arg(KV::Renderer::name(native)));
    }
}

void MBackgroundView::deactivate()
{
    // Stopping comes first, while the renderer and the timeline connection are still in place, so
    // that the return to tick 0 can still be played and shown.
    setState(Stop);
    if (stageInfoHolder) {
        stageInfoHolder->changedCallback = nullptr;
        stageInfoHolder->changedCallbackData = nullptr;
    }
    workspace->setRenderer(nullptr);
    timeLineWidget()->clearTimeLines();
    disconnect(timeLineWidget(), &KV::TimeLineWidget::tickChanged, this, &MBackgroundView::playBG);
}

// The timeline is halted before the actions touch the camera and the tick, and runs again only
// after them. `state` changes last, so code called by the actions still sees the old state, while
// receivers of stateChanged() see the new one. Pause takes the same path as Play except for the
// final play(), so it resets the camera too but leaves the tick alone.
void MBackgroundView::setState(PlaybackState newState)
{
    if (newState == state)
        return;
    timeLineWidget()->stop();
    if (newState == Stop)
        stopActions();
    else
        startActions();
    if (newState == Play)
        timeLineWidget()->play();
    state = newState;
    emit stateChanged(state);
}

void MBackgroundView::stopActions()
{
    renderer->backgroundColor = editable ? QColor(255, 0, 255) : QColor(Qt::black);
    renderer->stageMode = false;
    // The camera goes back before the tick does, because playBG() hands the camera to the
    // definition and adds it to the start crosses.
    renderer->resetCamera();
    timeLineWidget()->setCurrentTick(0);
}

void MBackgroundView::startActions()
{
    renderer->backgroundColor = QColor(Qt::black);
    renderer->stageMode = true;
    renderer->resetCamera();
    if (QWidget* target = renderer->widget())
        target->setFocus();
}

bool MBackgroundView::setCurrentFile(KV::ProjectFile* file)
{
    // The stop actions run, and stateChanged(Stop) comes, whatever the state was.
    state = Play;
    setState(Stop);
    // The cast gives null for a null file and for a file of another type, and both then count as
    // "no file". The result is false when the file stays the same, although playback has been
    // stopped by then.
    auto* backgrounds = dynamic_cast<MBackgrounds*>(file);
    if (backgrounds == currentFile)
        return false;
    // connectFile() works on `currentFile`, so the old file is disconnected before the pointer
    // changes and the new one is connected after it.
    connectFile(false);
    // The old file's records may name sprites of a project that goes with it.
    setCurrentDef(nullptr);
    currentFile = backgrounds;
    // The defaults are loaded before the holder gets the new document, so no value of the previous
    // stage is left in the renderer's settings. Without a new file they simply stay.
    renderer->stageInfo.loadDefaults(MStageSettings::AllValues);
    if (!currentFile) {
        sprites = nullptr;
        animations = nullptr;
        controllers = nullptr;
        if (stageInfoHolder)
            stageInfoHolder->setDocument(nullptr, nullptr);
        return true;
    }
    KV::Project* project = currentFile->project();
    animations = project ? dynamic_cast<MAnimations*>(project->file(KV::Project::Animations)) : nullptr;
    sprites = project ? dynamic_cast<MSprites*>(project->file(KV::Project::Sprites)) : nullptr;
    if (stageInfoHolder)
        stageInfoHolder->setDocument(dynamic_cast<MCodeDocument*>(currentFile->document()), &renderer->stageInfo);
    controllers = currentFile->controllers();
    connectFile(true);
    return true;
}

// Both branches must list the same connections: one missing from the second would let a file that
// is no longer shown go on reporting its changes here.
void MBackgroundView::connectFile(bool on)
{
    if (!currentFile)
        return;
    KV::CodeDocument* document = currentFile->document();
    if (on) {
        connect(currentFile, &MBackgrounds::countChanged, this, &MBackgroundView::definitionsChanged);
        connect(document, &QTextDocument::contentsChanged, this, &MBackgroundView::codeChanged);
        connect(document, &QTextDocument::modificationChanged, this, &MBackgroundView::modified);
    } else {
        disconnect(currentFile, &MBackgrounds::countChanged, this, &MBackgroundView::definitionsChanged);
        disconnect(document, &QTextDocument::contentsChanged, this, &MBackgroundView::codeChanged);
        disconnect(document, &QTextDocument::modificationChanged, this, &MBackgroundView::modified);
    }
}

bool MBackgroundView::setCurrentDef(MBackgroundDef* def, QVector<MGraphicsRenderer::SpriteInfo>* extra)
{
    // With extra records the call goes through even for the same definition, since the records may
    // be new ones.
    if (def == currentDef && !extra)
        return false;
    setState(Stop);
    // This uses the old definition, which must still be alive. One that may already be destroyed
    // is dropped in definitionsChanged() instead.
    if (currentDef)
        disconnect(currentDef->model(), &MBackgroundDefModel::visibilityChanged, this,
                   &MBackgroundView::visibilityChanged);
    currentDef = def;
    records.setDefinition(def);
    if (extra) {
        // The proxy is shared by the whole program, so its sources are replaced before the
        // renderer gets it. The definition's records come first, which keeps their indexes equal
        // to those without extras.
        ProxySpriteProvider& proxy = ProxySpriteProvider::instance();
        proxy.setSources(def ? &records : nullptr, extra);
        renderer->setSprites(&proxy);
    } else {
        renderer->setSprites(def ? &records : nullptr);
    }
    if (!def)
        return true;
    selectSpriteFile();
    // Its elements hold no velocity or sine motion before their first reset.
    resetPlayback();
    connect(def->model(), &MBackgroundDefModel::visibilityChanged, this, &MBackgroundView::visibilityChanged);
    return true;
}

void MBackgroundView::definitionsChanged()
{
    // A definition whose header went may be half destroyed: it is let go before the stop
    // replays a tick, and its model took its connections along.
    if (currentDef && !currentFile->definitions().contains(currentDef)) {
        currentDef = nullptr;
        records.setDefinition(nullptr);
        renderer->setSprites(nullptr);
        // With `currentDef` null, a tick played by the stop skips the definition and the crosses
        // and only repaints.
        setState(Stop);
    }
    emit defCountChanged();
}

// Needs a current definition. Its own sprite line wins over the one in the Files block, and the
// first project file that matches becomes the selected one. Without a name, a project or a match
// the selection stays as it is.
void MBackgroundView::selectSpriteFile()
{
    auto* document = dynamic_cast<MCodeDocument*>(currentDef->document());
    QString name = sprLine(currentDef);
    if (name.isEmpty() && document)
        name = sprLine(document->group(MDescriptorIds::Block::Files));
    KV::Project* project = document ? document->project() : nullptr;
    if (name.isEmpty() || !project)
        return;
    const QList<KV::ProjectFile*>& files = project->filesByType(KV::Project::Sprites);
    for (int i = 0; i < files.size(); ++i) {
        if (namesFile(files.at(i)->fileName(), name)) {
            project->setSelectedFile(KV::Project::Sprites, unsigned(i));
            return;
        }
    }
}

void MBackgroundView::resetPlayback()
{
    if (!currentDef)
        return;
    currentDef->resetPlayback();
    lastTick = 0;
}

// The reset forces a replay from the start even if the definition has not reached the tick yet;
// ticksTo() alone would then only play the remaining ticks with the old state.
void MBackgroundView::refreshTick()
{
    lastTick = 0;
    if (currentDef)
        currentDef->resetPlayback();
    playBG(timeLineWidget()->currentTick());
}

void MBackgroundView::refreshTickDelayed()
{
    // Starting a running timer restarts it, so a burst of requests ends in a single replay.
    refreshTimer.start();
}

void MBackgroundView::delayedTick()
{
    // No reset is needed for a tick already shown: ticksTo() finds the definition at its target
    // and resets it.
    playBG(timeLineWidget()->currentTick());
}

void MBackgroundView::stageModified(void* data)
{
    // activate() stores `this` as the callback data, so the cast holds as long as the callback is
    // installed together with it.
    auto* view = static_cast<MBackgroundView*>(data);
    if (!view->currentFile)
        return;
    view->playBG(view->timeLineWidget()->currentTick());
    if (const KV::Project* project = view->currentFile->project()) {
        const QPair<qreal, qreal> scale = project->scale();
        view->renderer->setZoomScale(QPointF(scale.first, scale.second));
    }
}

void MBackgroundView::visibilityChanged(unsigned int)
{
    if (s_replayingVisibility || playing)
        return;
    s_replayingVisibility = true;
    KV::TimeLineWidget* timeline = timeLineWidget();
    // A running timeline shows the change with its next tick, so only a halted one is set to its
    // own tick again.
    if (!timeline->isPlaying()) {
        timeline->setCurrentTick(timeline->currentTick(), true);
        renderer->update();
    }
    s_replayingVisibility = false;
}

unsigned MBackgroundView::ticksTo(unsigned tick)
{
    // Tick 0 plays one tick, so a tick shows max(tick, 1) played ticks. Counted from the
    // definition's own count, stepping on from tick 0 does not play that one twice, and
    // every tick looks the same however the timeline got there.
    const unsigned target = std::max(tick, 1u);
    // With 10 ticks played, tick 11 returns 1 and plays on, while ticks 10 and 4 reset first and
    // return 10 and 4. After this step the count is below the target, so the unsigned difference
    // is at least 1.
    if (currentDef->tick() >= target) {
        currentDef->resetPlayback();
        lastTick = 0;
    }
    return target - currentDef->tick();
}

void MBackgroundView::playBG(unsigned int tick)
{
    emit beforeTickUpdate(tick);
    KV::TimeLineWidget* timeline = timeLineWidget();
    const bool running = timeline->isPlaying();
    if (currentDef) {
        // Set around the whole replay, so that visibilityChanged() ignores changes which the ticks
        // cause themselves.
        playing = true;
        const unsigned n = ticksTo(tick);
        const MStageSettings& stage = renderer->stageInfo;
        // High resolution halves both scales: an xScale of 1 reaches the definition as 0.5.
        const double half = stage.highResolution ? 0.5 : 1;
        const QPointF stageScale(stage.xScale * half, stage.yScale * half);
        const QList<MBackgroundControllerDef*> list =
            controllers ? controllers->currentList() : MBackgroundControllers::s_emptyList;
        // The Editing flag is passed only by an editable view whose timeline stands still, so a
        // running preview plays as in a view without editing.
        unsigned flags = MBackgroundDef::AdvanceControllers;
        if (!running && editable)
            flags |= MBackgroundDef::Editing;
        // Only the last tick fills the draw records; a jump to tick 600 after a reset plays 600
        // ticks but fills them once. As `n` is at least 1, they are filled on every call.
        for (unsigned i = 1; i <= n; ++i) {
            currentDef->playOneTick(stageScale, renderer->camera, QPointF(0, 0), 1, stage.localSize.width(),
                                    i == n ? flags | MBackgroundDef::FillRecords : flags, list);
        }
        lastTick = tick;
        records.update();
        placeStartCrosses();
        playing = false;
    }
    renderer->update();
    if (tick % 60 == 0 && running) {
        if (KV::Interface* ui = KV::Interface::instance())
            ui->setStatusText(
                0, tr("%1 FPS").arg(shortestText(timeline->currentFPS())));
    }
    emit tickChanged(tick);
}

void MBackgroundView::placeStartCrosses()
{
    if (!stageInfoHolder)
        return;
    // Both parts are cut to whole numbers separately. A zOffset of 200 with the camera at -12.5
    // gives 187, and a linked element at 3.7 adds 3, so a start Y of 0 is drawn at 190.
    int base = int(stageInfoHolder->zOffset + renderer->camera.y());
    if (stageInfoHolder->zOffsetLink != -1) {
        // The first element with the linked id counts; if there is none, the base stays. The
        // position comes from the draw record, so this has to run after the tick that filled it.
        for (const MBackground* element : currentDef->elements()) {
            if (element->settings().id == stageInfoHolder->zOffsetLink) {
                base += int(element->playback.record.position.y());
                break;
            }
        }
    }
    const MStageInfo& s = *stageInfoHolder;
    renderer->setItemPosition(KV::GraphicsRenderer::MainCrossItem, QPointF(s.p1StartX, s.p1StartY + base), 0, false);
    renderer->setItemPosition(KV::GraphicsRenderer::SecondaryCrossItem, QPointF(s.p2StartX, s.p2StartY + base), 0,
                              false);
}

void MBackgroundView::spritesUpdated()
{
    if (!currentDef)
        return;
    // The screen width is taken in zoomed pixels: a zoom of 2 and a local width of 320 give 640.
    const QPointF zoom = renderer->currentZoomFactor();
    records.updateParallax(zoom, zoom.x() * renderer->stageInfo.localSize.width(), KV::GraphicsRenderer::origin().x());
}

void MBackgroundView::cursorChanged(QPoint pos)
{
    KV::Interface* ui = KV::Interface::instance();
    if (!ui)
        return;
    const QPoint guide = renderer->guideLines();
    // Field 0 also takes the frame rate from playBG(), so it shows whichever was written last.
    ui->setStatusText(0, tr("Position: %1, %2").arg(pos.x()).arg(pos.y()));
    ui->setStatusText(1, tr("Horizontal guide: %1, Vertical guide: %2").arg(guide.x()).arg(guide.y()));
}

void MBackgroundView::itemMoved(KV::GraphicsRenderer::ItemType type, int index, QPoint moveOffset)
{
    // The extra cross follows the workspace's axis: a drag sets it there, and extraAxisChanged()
    // places the cross when the workspace announces it.
    if (type == KV::GraphicsRenderer::ExtraCrossItem)
        workspace->setExtraAxis(moveOffset);
    else if (type == KV::GraphicsRenderer::ProviderSpriteItem)
        emit spriteMoved(index, moveOffset);
}

void MBackgroundView::itemReleased(KV::GraphicsRenderer::ItemType type, int index, QPoint moveOffset)
{
    if (type == KV::GraphicsRenderer::ExtraCrossItem) {
        workspace->setExtraAxis(moveOffset);
        return;
    }
    if (type == KV::GraphicsRenderer::ProviderSpriteItem)
        emit spriteReleased(index, moveOffset);
    // Sent after spriteReleased(), so the owner has handled the release by then. Moves do not send
    // it; a drag reports changed code once, at its end.
    emit codeChanged();
}

void MBackgroundView::extraAxisChanged(QPoint axis)
{
    renderer->setItemPosition(KV::GraphicsRenderer::ExtraCrossItem, axis, 0, true);
}
