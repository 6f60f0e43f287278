/*
 * Edits a list of animations in one of two views: as text, which CodeFileEditor handles, or as a
 * picture with a time line. Methods that differ between the two ask d->inCodeView() first. The
 * shared state sits in d: the list, the current animation and frame, the sprites, and the counters
 * that tell the editor's own updates from the user's. setCurrentFile() binds a list, activate()
 * and deactivate() attach and detach the view's connections, and a selection made here leaves as
 * the signals setSelPos and setFrameSelPos. Drags in the picture arrive through itemMoved() and
 * end in itemReleased(), which writes to the frame.
 */
#include "animationeditor.h"

#include "kv/animeditor/animationeditor_p.h"
#include "kv/animeditor/animedittxt.h"
#include "kv/animeditor/editordata.h"
#include "kv/code/animationcode.h"
#include "kv/code/animations.h"
#include "kv/code/codedocument.h"
#include "kv/code/framecode.h"
#include "kv/core/interface.h"
#include "kv/core/ktranslator.h"
#include "kv/core/regexp.h"
#include "kv/editor/codeworkspace.h"
#include "kv/graphics/graphicsworkspace.h"
#include "kv/graphics/timelinewidget.h"
#include "kv/media/sprites.h"
#include "kv/organizer/organizereditor.h"
#include "kv/project/project.h"
#include "kv/render/renderer.h"
#include "kv/thumbnails/thumbnailseditor.h"
#include "kv/widgets/menu.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QTextBlock>
#include <QToolBar>

namespace KV {

namespace {

// Bits that find() combines. FindAll takes precedence over the direction, and FindFromEdge turns
// FindWrap off.
constexpr unsigned FindBackward = 1;
constexpr unsigned FindWrap = 2;
constexpr unsigned FindFromEdge = 4;
constexpr unsigned FindAll = 8;

// Matches the identifier, else the name; appends the hit.
bool doSearch(const RegExp& exp, const AnimationCode* animation, unsigned index,
              QList<ProjectFile::SearchResult>& results)
{
    const QString texts[] = {animation->property(QStringLiteral("Identifier")).toString(), animation->name()};
    for (int which = 0; which < 2; ++which) {
        if (which == 1 && texts[1].isEmpty())
            break;
        const RegExp::Match match = exp.match(texts[which], 0);
        if (!match.hasMatch())
            continue;
        ProjectFile::SearchResult hit;
        // For a hit in this view the line is the animation's index in the list, not a line of
        // text; navigateTo() and replace() read it the same way.
        hit.line = index;
        hit.start = match.capturedStart();
        hit.length = match.capturedLength();
        // Tells replace() which field matched: "name" for the name, empty for the identifier.
        hit.text = which == 1 ? QStringLiteral("name") : QString();
        // Group 0 is the whole match, so the captures start at 1.
        for (int group = 1; group <= match.lastCapturedIndex(); ++group)
            hit.captures << match.captured(group);
        results << hit;
        return true;
    }
    return false;
}

// Searches rows from `first` to `last` (inclusive) in steps of `step`; true on a hit.
bool searchRange(const RegExp& exp, const Animations* list, int first, int last, int step,
                 QList<ProjectFile::SearchResult>& results)
{
    // The sign of the step decides which end test applies. Rows outside the list are skipped, so
    // callers can pass selected - 1 or selected + 1 without checking for the first or last row.
    for (int row = first; step > 0 ? row <= last : row >= last; row += step) {
        if (row >= 0 && unsigned(row) < list->count() && doSearch(exp, list->at(unsigned(row)), unsigned(row), results))
            return true;
    }
    return false;
}

} // namespace

AnimationEditor::AnimationEditor(CodeWorkspace* codeWorkspace, GraphicsWorkspace* graphicsWorkspace,
                                 ThumbnailsEditor* thumbnails, GraphicsRenderer* renderer, SpriteProvider::Info& info,
                                 GraphicsRenderer::ItemType spriteItemType)
    : CodeFileEditor(codeWorkspace, nullptr), graphicsWorkspace(graphicsWorkspace),
      d(new AnimationEditorPrivate(this, thumbnails, renderer, info, spriteItemType))
{
    connect(d.get(), &AnimationEditorPrivate::enabled, this, &AnimationEditor::enabled);
    connect(d.get(), &AnimationEditorPrivate::frameEnabled, this, &AnimationEditor::frameEnabled);
    connect(d.get(), &AnimationEditorPrivate::frameEnabledNC, this, &AnimationEditor::frameEnabledNC);
    connect(d.get(), &AnimationEditorPrivate::frameEnabledExtra, this, &AnimationEditor::frameEnabledExtra);
    if (graphicsWorkspace)
        connect(graphicsWorkspace, &GraphicsWorkspace::extraAxisChanged, d.get(),
                &AnimationEditorPrivate::extraAxisChanged);
    // Controls belong to the interface's panels, so without an interface none are scheduled.
    if (m_interface)
        deferControls();
}

AnimationEditor::~AnimationEditor() = default;

QAction* AnimationEditor::action() const
{
    return m_interface ? m_interface->editorAction(QStringLiteral("editor_anim"), KTranslator::instance(), 128)
                       : nullptr;
}

const char* AnimationEditor::name() const
{
    return "animations";
}

unsigned AnimationEditor::areas() const
{
    return EditorPanel | ExtraPanel | ExtraToolBar;
}

void AnimationEditor::activate()
{
    // The organizer is connected in both views. UniqueConnection keeps a repeated activation from
    // making one click call setPos twice.
    if (OrganizerEditor* organizer = OrganizerEditor::of(m_interface))
        connect(organizer, &OrganizerEditor::itemClicked, d.get(), &AnimationEditorPrivate::setPos,
                Qt::UniqueConnection);
    if (d->inCodeView()) {
        CodeFileEditor::activate();
    } else {
        // The base class's activate() is not called in this branch, so the active flag and the
        // modification signal are set up by hand; deactivate() mirrors both.
        m_active = true;
        if (d->animations)
            connect(d->animations->document(), &QTextDocument::modificationChanged, this, &FileEditor::modified);
        if (graphicsWorkspace) {
            if (m_interface)
                m_interface->switchWorkspace(graphicsWorkspace);
            graphicsWorkspace->toolBar()->setVisible(false);
            // The workspace only borrows the renderer while this editor is shown: deactivate()
            // sets it back to null and clears the time line.
            graphicsWorkspace->setRenderer(d->renderer);
            connect(graphicsWorkspace->timeLine(), &TimeLineWidget::tickChanged, d.get(),
                    &AnimationEditorPrivate::playAnimation);
            graphicsWorkspace->timeLine()->addTimeLine(d.get());
        }
        // The fields of the editor shown before describe another file; the position
        // comes with the first move over the picture.
        showGraphicsStatus(QString());
    }
    // New controls show the list, animation and frame already there.
    if (makeControls())
        update();
    if (d->editorData)
        d->onionSkinChanged(d->editorData->onionSkin);
    if (m_interface) {
        const bool native = m_interface->option(QStringLiteral("native_painting"), QVariant()).toBool();
        m_interface->setStatusText(2, tr("Renderer: %1").arg(Renderer::name(native)));
    }
}

void AnimationEditor::createControls()
{
    d->createControls();
}

void AnimationEditor::deactivate()
{
    // Playback stops first, while the renderer and the time line are still attached.
    d->forceStop();
    if (graphicsWorkspace)
        graphicsWorkspace->setRenderer(nullptr);
    if (OrganizerEditor* organizer = OrganizerEditor::of(m_interface))
        disconnect(organizer, &OrganizerEditor::itemClicked, d.get(), &AnimationEditorPrivate::setPos);
    // The branch must be the one activate() took, or the connections made there stay behind. A
    // change of view in between has to move them itself.
    if (d->inCodeView()) {
        CodeFileEditor::deactivate();
    } else {
        m_active = false;
        if (d->animations)
            disconnect(d->animations->document(), &QTextDocument::modificationChanged, this, &FileEditor::modified);
        if (graphicsWorkspace) {
            graphicsWorkspace->timeLine()->clearTimeLines();
            disconnect(graphicsWorkspace->timeLine(), &TimeLineWidget::tickChanged, d.get(),
                       &AnimationEditorPrivate::playAnimation);
        }
    }
    // Comes last, when the view is already detached and, in the graphics view, m_active is false.
    d->updateEnabled();
}

void AnimationEditor::reconfig()
{
    if (d->codeDialog)
        d->codeDialog->reconfig(m_interface);
}

void AnimationEditor::workspaceFontChanged(const QFont& font)
{
    if (d->codeDialog)
        d->codeDialog->setDocumentFont(font);
}

void AnimationEditor::retranslate()
{
    CodeFileEditor::retranslate();
    if (m_interface)
        trMenu(m_interface->menu("animations"), *KTranslator::instance(), 128);
}

QList<ProjectFile::SearchResult> AnimationEditor::find(const RegExp& pattern, unsigned flags)
{
    if (d->inCodeView())
        return CodeFileEditor::find(pattern, flags);
    QList<ProjectFile::SearchResult> results;
    const Animations* list = d->animations;
    // An empty pattern would match every animation, so it finds nothing instead.
    if (pattern.pattern().isEmpty() || !list)
        return results;
    const int last = int(list->count()) - 1;
    const int selected = int(list->selected());
    // A search from the edge already covers the whole list, so there is nothing left to wrap to.
    const bool wrap = (flags & FindWrap) && !(flags & FindFromEdge);
    if (flags & FindAll) {
        for (int row = 0; row <= last; ++row)
            doSearch(pattern, list->at(unsigned(row)), unsigned(row), results);
    } else if (flags & FindBackward) {
        // With five animations and row 2 selected, the search goes through 1 and 0, and wrapping
        // adds 4, 3 and 2. The selected row comes last, so a sole match there is still found.
        if (!searchRange(pattern, list, (flags & FindFromEdge) ? last : selected - 1, 0, -1, results) && wrap)
            searchRange(pattern, list, last, selected, -1, results);
    } else {
        // With the same five rows, the forward search tries 3 and 4, then wraps to the rows from 0
        // up. If the last row is selected, the first range is empty and only the wrapped part
        // runs.
        if (!searchRange(pattern, list, (flags & FindFromEdge) ? 0 : selected + 1, last, 1, results) && wrap)
            searchRange(pattern, list, 0, selected + 1, 1, results);
    }
    // The first hit becomes the selected animation, also when all hits were asked for. Without a
    // hit the selection stays.
    if (!results.isEmpty())
        emit d->setSelPos(int(results.first().line));
    return results;
}

void AnimationEditor::replace(const QList<ProjectFile::SearchResult>& results, const QString& text)
{
    if (d->inCodeView()) {
        CodeFileEditor::replace(results, text);
        return;
    }
    Animations* list = d->animations;
    if (!list)
        return;
    // Several replacements are bracketed into one change of the list; a single one needs no
    // bracket of its own.
    const bool bracket = results.size() > 1;
    if (bracket)
        list->beginChange();
    for (const ProjectFile::SearchResult& hit : results) {
        // The hits carry indices from an earlier search, and the list may have become shorter
        // since.
        if (hit.line >= list->count())
            continue;
        AnimationCode* animation = list->at(hit.line);
        // Captures kept by the search fill the placeholders in the text. The outcome is set as the
        // whole name or identifier; the start and length of the hit play no part here.
        const QString outcome = RegExp::fillCaptures(text, hit.captures);
        if (!hit.text.isEmpty())
            animation->setName(outcome);
        else
            animation->setProperty(QStringLiteral("Identifier"), outcome);
    }
    d->selPosChanged(int(list->selected()));
    if (bracket)
        list->endChange();
}

int AnimationEditor::canEditFileType() const
{
    return Project::Animations;
}

// The column has a meaning only in the code view; in the picture the line is an animation index.
void AnimationEditor::navigateTo(unsigned line, unsigned column)
{
    if (d->inCodeView())
        CodeFileEditor::navigateTo(line, column);
    else
        emit d->setSelPos(int(line));
}

void AnimationEditor::setCurrentFile(ProjectFile* file)
{
    // The old document must be let go while d->animations still points to the old list, before
    // forgetList() and the new assignment. Otherwise its edits would go on reaching this editor.
    if (d->animations) {
        CodeDocument* document = d->animations->document();
        disconnect(document, &QTextDocument::contentsChanged, d.get(), &AnimationEditorPrivate::codeChanged);
        if (!d->inCodeView())
            disconnect(document, &QTextDocument::modificationChanged, this, &FileEditor::modified);
    }
    d->forgetList();
    // The file may be the list itself or a code document, whose animation node file is then taken.
    // Anything else leaves the list null, and the steps below treat that as having no file.
    Animations* list = dynamic_cast<Animations*>(file);
    if (!list) {
        if (auto* document = dynamic_cast<CodeDocument*>(file))
            list = dynamic_cast<Animations*>(document->nodeFile(CodeNode::Animation, 0));
    }
    d->animations = list;
    // In the graphics view only the pointer is kept, as the base class would set the file up for
    // the text workspace.
    if (d->inCodeView())
        CodeFileEditor::setCurrentFile(list);
    else
        m_currentFile = list;
    // Sprites come from the list's project, so a list without a project has none, and neither has
    // a project without a sprite file.
    Project* project = list ? list->project() : nullptr;
    d->sprites = project ? dynamic_cast<Sprites*>(project->file(Project::Sprites)) : nullptr;
    if (d->sprites) {
        // The list owns its editor data; Qt 5.15 marks the user-data slots deprecated.
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        d->editorData = static_cast<EditorData*>(list->userData(EditorData::UserDataId));
        if (!d->editorData) {
            d->editorData = new EditorData;
            list->setUserData(EditorData::UserDataId, d->editorData);
        }
        QT_WARNING_POP
    }
    // Runs when the list and its sprites are in place, since the range and the current line are
    // worked out from them.
    animationCountChanged();
    if (list) {
        CodeDocument* document = list->document();
        connect(document, &QTextDocument::contentsChanged, d.get(), &AnimationEditorPrivate::codeChanged);
        if (!d->inCodeView())
            connect(document, &QTextDocument::modificationChanged, this, &FileEditor::modified);
    }
    if (OrganizerEditor* organizer = OrganizerEditor::of(m_interface))
        organizer->setObject(list);
    if (d->thumbnails)
        d->thumbnails->setFiles(d->sprites, d->thumbnailActions);
    if (!m_interface)
        return;
    // The organizer wins if its option is on; otherwise the thumbnails are shown, but only when
    // there are sprites to draw. With neither, the extra panel is given null.
    ExtraEditor* extra = nullptr;
    if (m_interface->option(QStringLiteral("show_organizer"), QVariant()).toBool())
        extra = m_interface->defaultExtraEditor(Interface::ExtraEditorOrganizer);
    else if (d->sprites)
        extra = d->thumbnails;
    m_interface->switchExtraEditor(extra, 0);
}

void AnimationEditor::cut()
{
    if (d->inCodeView()) {
        CodeFileEditor::cut();
        return;
    }
    // Copying must come first, because the text is made from the selected boxes that the next line
    // removes.
    copy();
    d->renderer->removeSelectedContactBoxes();
}

void AnimationEditor::copy()
{
    if (d->inCodeView()) {
        CodeFileEditor::copy();
        return;
    }
    const QList<ContactBoxCode*> boxes = d->renderer->selectedContactBoxes();
    // With no box selected or no current frame, the clipboard keeps what it had.
    if (!boxes.isEmpty() && d->currentFrame)
        QApplication::clipboard()->setText(d->currentFrame->contactBoxToString(boxes));
}

void AnimationEditor::paste()
{
    if (d->inCodeView()) {
        CodeFileEditor::paste();
        return;
    }
    if (d->currentFrame)
        d->currentFrame->contactBoxFromString(QApplication::clipboard()->text());
}

// Makes the selection follow the caret in the code view: the node at the line is looked up, and
// its position in the list is sent out. A line outside any node changes nothing.
void AnimationEditor::currLineChanged(int line)
{
    if (!d->inCodeView() || !d->animations)
        return;
    const CodeDocument* document = d->animations->document();
    CodeNode* node = document->nodeInBlock(document->findBlockByNumber(line));
    if (!node)
        return;
    // Holds the play guard for the rest of the method, so it covers the signals sent below.
    CounterLock guard(d->playGuard);
    if (node->type() == CodeNode::Frame) {
        auto* frame = static_cast<FrameCode*>(node);
        auto* animation = dynamic_cast<AnimationCode*>(frame->parent());
        if (!animation)
            return;
        // The animation goes first, because the frame index counts within that animation.
        emit d->setSelPos(d->animations->indexOf(animation));
        emit d->setFrameSelPos(animation->indexOfFrame(frame));
    } else if (node->type() == CodeNode::Animation) {
        emit d->setSelPos(d->animations->indexOf(static_cast<AnimationCode*>(node)));
    }
}

void AnimationEditor::stoppedAnimation() {}

void AnimationEditor::animationChanged(AnimationCode*) {}

void AnimationEditor::animationCountChanged()
{
    d->updateRange();
    d->updateCurrLine();
}

// Without a frame the main cross returns to the origin.
void AnimationEditor::frameChanged(FrameCode* frame)
{
    d->renderer->setItemPosition(GraphicsRenderer::MainCrossItem, frame ? QPointF(frame->offset()) : QPointF(), 0,
                                 true);
}

void AnimationEditor::onionFrameChanged(FrameCode* frame)
{
    // The offset is negated here, unlike in frameChanged(): a frame offset of (5, -3) places the
    // onion skin at (-5, 3).
    d->renderer->setOnionSkinSprite(frame->sprite(), -frame->offset());
}

// False means that no frames were interpolated; both arguments are ignored.
bool AnimationEditor::interpolateFrames(FrameCode*, unsigned)
{
    return false;
}

// With no interpolation here the offset comes back unchanged, so a drag uses the position reported
// by the renderer.
QPoint AnimationEditor::offsetToParentFromInterpolation(QPoint offset) const
{
    return offset;
}

GraphicsRenderer* AnimationEditor::renderer() const
{
    return d->renderer;
}

CodeWorkspace* AnimationEditor::codeWorkspace() const
{
    return workspace;
}

Sprites* AnimationEditor::sprites() const
{
    return d->sprites;
}

Animations* AnimationEditor::animations() const
{
    return d->animations;
}

AnimationCode* AnimationEditor::currentAnimation() const
{
    return d->currentAnimation;
}

FrameCode* AnimationEditor::currentFrame() const
{
    return d->currentFrame;
}

void AnimationEditor::update()
{
    d->updateRange();
}

// Brings the view in line with changed code. A forced call, or a reselecting one in the graphics
// view, sets up the player, the selection and the onion range again; other calls refresh the
// current line only.
void AnimationEditor::animationCodeChanged(bool reselect, bool force)
{
    Animations* list = d->animations;
    if (list && (force || (reselect && !d->inCodeView()))) {
        // Animations may have been deleted. With three left and index 3 selected, the selection
        // moves to 2; an empty list gives 0.
        if (list->selected() >= list->count())
            list->setSelected(list->count() ? list->count() - 1 : 0);
        d->player.change(list, int(list->selected()), true);
        d->selPosChanged(int(list->selected()));
        d->updateOnionRange();
    } else {
        d->updateCurrLine();
    }
    if (d->codeDialog && d->codeDialog->isVisible()) {
        // The version is taken along with the text, so that the dialog knows which state of the
        // document it shows. Without a list or animation it gets version 0 or an empty text.
        const unsigned version = list ? list->document()->root().version() : 0;
        d->codeDialog->setText(d->currentAnimation ? d->currentAnimation->code() : QString(), version);
    }
}

// Fields may write to the code only while the editor is active and is not filling them itself,
// which a raised updateLock shows.
bool AnimationEditor::canChangeFieldValue() const
{
    return m_active && d->updateLock == 0;
}

// Must be paired with endChangeFieldValue(), in the same view: the code view also raises
// updateLock, and a switch in between would leave that count unbalanced. Counting instead of a
// flag lets calls nest.
void AnimationEditor::beginChangeFieldValue()
{
    if (d->inCodeView())
        ++d->updateLock;
    ++d->fieldChangeDepth;
}

void AnimationEditor::endChangeFieldValue()
{
    if (d->inCodeView())
        --d->updateLock;
    --d->fieldChangeDepth;
}

// True outside each begin and end pair, which tells a change of the code made elsewhere from one
// typed into a field.
bool AnimationEditor::changeNotFromField() const
{
    return d->fieldChangeDepth == 0;
}

void AnimationEditor::setEditCodeMode(bool separate, Editor* other)
{
    QAction* action = d->editCodeAction;
    if (!action)
        return;
    // Both connections are dropped before one is made, so repeated calls or a change of mode never
    // leave two handlers on the action.
    disconnect(action, &QAction::toggled, d.get(), QOverload<bool>::of(&AnimationEditorPrivate::editCode));
    disconnect(action, &QAction::triggered, d.get(), QOverload<>::of(&AnimationEditorPrivate::editCode));
    // With a separate code editor the action is a plain button that fires on each click; otherwise
    // it is a switch whose checked state is passed to editCode().
    if (separate) {
        d->codeEditor = other;
        action->setCheckable(false);
        connect(action, &QAction::triggered, d.get(), QOverload<>::of(&AnimationEditorPrivate::editCode));
    } else {
        action->setCheckable(true);
        connect(action, &QAction::toggled, d.get(), QOverload<bool>::of(&AnimationEditorPrivate::editCode));
    }
}

void AnimationEditor::cursorChanged(QPoint pos)
{
    if (d->inCodeView()) {
        CodeFileEditor::cursorChanged(pos);
        return;
    }
    showGraphicsStatus(tr("Position: %1, %2").arg(pos.x()).arg(pos.y()));
}

void AnimationEditor::showGraphicsStatus(const QString& position)
{
    if (!m_interface)
        return;
    // A horizontal guide is fixed by its y and a vertical one by its x, hence the swapped order
    // below.
    const QPoint guides = d->renderer->guideLines();
    m_interface->setStatusText(0, position);
    m_interface->setStatusText(1, tr("Horizontal guide: %1, Vertical guide: %2").arg(guides.y()).arg(guides.x()));
}

void AnimationEditor::itemMoved(GraphicsRenderer::ItemType type, int, QPoint pos)
{
    if (type == d->spriteItemType) {
        const QPoint offset = offsetToParentFromInterpolation(pos);
        // With the lock raised, canChangeFieldValue() is false, so filling the X and Y fields does
        // not count as user input. The frame itself stays untouched during the drag.
        CounterLock lock(d->updateLock);
        emit d->setFrameX(offset.x());
        emit d->setFrameY(offset.y());
    } else if (type == GraphicsRenderer::ExtraCrossItem && graphicsWorkspace) {
        graphicsWorkspace->setExtraAxis(pos);
    }
}

void AnimationEditor::itemReleased(GraphicsRenderer::ItemType type, int, QPoint pos)
{
    if (type == GraphicsRenderer::ExtraCrossItem) {
        if (graphicsWorkspace)
            graphicsWorkspace->setExtraAxis(pos);
        // The extra cross belongs to the workspace and not to the animation, so no code has
        // changed and the refresh at the end is skipped.
        return;
    }
    if (type == d->spriteItemType) {
        const QPoint offset = offsetToParentFromInterpolation(pos);
        CounterLock lock(d->updateLock);
        emit d->setFrameX(offset.x());
        emit d->setFrameY(offset.y());
        // The offset is written once, on release, so a whole drag makes one change to the code.
        // The lock still holds here and covers the updates this sets off.
        if (d->currentFrame)
            d->currentFrame->setOffset(offset);
    } else if (type == GraphicsRenderer::ContactBoxesItem) {
        CounterLock lock(d->updateLock);
        d->renderer->updateSelectedBoxes();
    }
    // Neither reselects nor forces, so only the current line and an open code dialog are
    // refreshed. The locks above have ended with their blocks by now.
    animationCodeChanged(false, false);
}

} // namespace KV
