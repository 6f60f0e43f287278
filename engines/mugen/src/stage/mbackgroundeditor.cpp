/*
 * Connects the text of background definitions with a preview, a selector and field controls. A new
 * file passes through setCurrentFile(), updateDefMenu() and defsChanged(), after which
 * updateSelector() and selPosChanged() choose the element and fill its fields. Text changes come
 * back through codeChanged(), and drags in the preview through the item slots. Two states steer
 * that traffic: m_fillDepth above zero marks signals raised by the editor itself, and a null
 * m_editorData stops playback events from being recorded. Code that changes either for one step
 * must restore it afterwards, or later edits and ticks are lost.
 */
#include "stage/mbackgroundeditor.h"

#include "background/mbackgrounddef.h"
#include "background/mbackgrounddefmodel.h"
#include "background/mbackgrounds.h"
#include "project/mproject.h"
#include "stage/addbg.h"
#include "stage/mcontrollereditor.h"
#include "texts/mtranslator.h"

#include "kv/code/codedocument.h"
#include "kv/core/interface.h"
#include "kv/core/regexp.h"
#include "kv/editor/actiontable.h"
#include "kv/graphics/graphicsworkspace.h"
#include "kv/graphics/timelinewidget.h"
#include "kv/organizer/organizereditor.h"
#include "kv/widgets/menu.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSpinBox>

namespace {

// Single bits that find() combines: 3 searches backward and wraps. FindFromEdge cancels FindWrap,
// and FindAll overrides the other three.
constexpr unsigned FindBackward = 1;
constexpr unsigned FindWrap = 2;
constexpr unsigned FindFromEdge = 4;
constexpr unsigned FindAll = 8;

const char* const s_editors[] = {"backgrounds", nullptr};

// Matches the element's name from its start; appends the hit.
bool doSearch(const KV::RegExp& pattern, const MBackground* element, unsigned index,
              QList<KV::ProjectFile::SearchResult>& results)
{
    const KV::RegExp::Match match = pattern.match(element->name(), 0);
    if (!match.hasMatch())
        return false;
    KV::ProjectFile::SearchResult hit;
    // The row stands in for a line number, and navigateTo() takes it back as one.
    hit.line = index;
    hit.start = match.capturedStart();
    hit.length = match.capturedLength();
    // Group 0 is the whole match, already held by start and length, so the captures begin at group
    // 1.
    for (int group = 1; group <= match.lastCapturedIndex(); ++group)
        hit.captures << match.captured(group);
    results << hit;
    return true;
}

// Searches the elements from `first` to `last` (inclusive) in steps of `step`; true on a hit.
bool searchRange(const KV::RegExp& pattern, const QList<MBackground*>& elements, int first, int last, int step,
                 QList<KV::ProjectFile::SearchResult>& results)
{
    // The sign of the step picks the end test, so an empty range runs no round: backward from row
    // 0 starts at -1 with last 0 and stops at once. The bounds check in the body covers a start
    // row that lies past the list.
    for (int row = first; step > 0 ? row <= last : row >= last; row += step) {
        if (row >= 0 && row < elements.size() && doSearch(pattern, elements.at(row), unsigned(row), results))
            return true;
    }
    return false;
}

} // namespace

const char* const MBackgroundEditor::NameValidator = "^[^,\\[\\]]*$";

bool MBackgroundEditor::isValidName(const QString& name)
{
    // Compiled on the first call and kept, as the rule is asked for on each keystroke in the
    // dialog. An empty name passes, because the pattern accepts zero characters.
    static const QRegularExpression rule{QLatin1String(NameValidator)};
    return rule.match(name).hasMatch();
}

MBackgroundEditor::MBackgroundEditor(KV::GraphicsWorkspace* workspace, MControllerEditor* controllerEditor)
    : m_controllerEditor(controllerEditor), m_workspace(workspace), m_view(workspace, true), m_defGroup(this)
{
    m_defGroup.setExclusive(true);
    // These signals repeat the visible signal, so whatever is bound to them follows the editor
    // being shown or hidden. updateEnabled() is the separate call made when the selection or the
    // playback changes.
    for (void (MBackgroundEditor::*follower)(bool) :
         {&MBackgroundEditor::enabled, &MBackgroundEditor::defEnabled, &MBackgroundEditor::bgEnabled,
          &MBackgroundEditor::sprEnabled, &MBackgroundEditor::animEnabled, &MBackgroundEditor::parallaxEnabled,
          &MBackgroundEditor::scaleEnabled})
        connect(this, &KV::Editor::visible, this, follower);
    connect(&m_view, &MBackgroundView::modified, this, &KV::FileEditor::modified);
    connect(&m_view, &MBackgroundView::codeChanged, this, &MBackgroundEditor::codeChanged);
    connect(&m_view, &MBackgroundView::defCountChanged, this, &MBackgroundEditor::updateDefMenu);
    connect(&m_view, &MBackgroundView::tickChanged, this, &MBackgroundEditor::tickChanged);
    connect(&m_view, &MBackgroundView::stateChanged, this, &MBackgroundEditor::playStateChanged);
    connect(&m_view, &MBackgroundView::spriteMoved, this, &MBackgroundEditor::itemMoved);
    connect(&m_view, &MBackgroundView::spriteReleased, this, &MBackgroundEditor::itemReleased);
    connect(&m_view, &MBackgroundView::spriteScaled, this, &MBackgroundEditor::itemScaled);
    connect(&m_view, &MBackgroundView::spriteWindowChanged, this, &MBackgroundEditor::windowChanged);
    connect(&m_view, &MBackgroundView::spriteSelected, this, &MBackgroundEditor::setPos);
    m_view.setStageInfoHolder(&m_stageInfo);
    // Without an interface there are no actions or controls, which is why the methods below test
    // m_interface before they reach for a menu or a control.
    if (m_interface) {
        createActions();
        deferControls();
    }
    // The triggered signal comes from a user's choice and not from setChecked(), so
    // updateDefMenu() has to call defsChanged() itself.
    connect(&m_defGroup, &QActionGroup::triggered, this, &MBackgroundEditor::defsChanged);
}

MBackgroundEditor::~MBackgroundEditor() = default;

void MBackgroundEditor::release()
{
    delete this;
}

void MBackgroundEditor::createActions()
{
    using Table = KV::ActionTable;
    const char* on = SIGNAL(enabled(bool));
    QAction* play = nullptr;
    QAction* pause = nullptr;
    QAction* stop = nullptr;
    KV::Menu* menu = m_interface->menu("backgrounds");
    // The controller editor put its submenu in first; it goes to the end.
    QAction* submenu = menu && !menu->actions().isEmpty() ? menu->actions().first() : nullptr;
    Table(*m_interface, s_editors, MTranslator::instance(), this)
        .make({{Table::InMenu, "bgs_add", 117, false, SLOT(add()), SIGNAL(defEnabled(bool))},
               {Table::InMenu, "bgs_delete", 118, false, SLOT(del()), SIGNAL(bgEnabled(bool))},
               {Table::InMenu, "bgs_duplicate", 119, false, SLOT(duplicate()), SIGNAL(bgEnabled(bool))},
               {Table::Separator},
               {Table::InMenu, "bgs_play", 120, true, SLOT(playChanged(bool)), on, &play},
               {Table::InMenu, "bgs_pause", 121, true, SLOT(pauseChanged(bool)), on, &pause},
               {Table::InMenu, "bgs_stop", 122, true, SLOT(stopChanged(bool)), on, &stop},
               {Table::Separator}},
              menu);
    // make() fills the three pointers through the last field of their rows, so the group can be
    // put together only after that call.
    m_playback.add(MBackgroundView::Play, play);
    m_playback.add(MBackgroundView::Pause, pause);
    m_playback.add(MBackgroundView::Stop, stop);
    if (!menu)
        return;
    if (submenu) {
        menu->removeAction(submenu);
        menu->addAction(submenu);
    }
    // Counted after the submenu is back in place. updateDefMenu() removes whatever stands from
    // this index on, so an entry added to the menu later than this would go with the definition
    // entries.
    m_fixedEntries = menu->actions().size();
}

QAction* MBackgroundEditor::action() const
{
    return m_interface ? m_interface->editorAction(QStringLiteral("editor_bg"), MTranslator::instance(), 113)
                       : nullptr;
}

const char* MBackgroundEditor::name() const
{
    return "backgrounds";
}

unsigned MBackgroundEditor::areas() const
{
    return EditorPanel | ExtraPanel;
}

int MBackgroundEditor::canEditFileType() const
{
    return MProject::BackgroundFile;
}

void MBackgroundEditor::retranslate()
{
    if (m_interface)
        KV::trMenu(m_interface->menu("backgrounds"), *MTranslator::instance(), 113);
}

void MBackgroundEditor::activate()
{
    // The unique connection keeps a second activate() without a deactivate() between from making
    // each click arrive twice.
    if (KV::OrganizerEditor* organizer = KV::OrganizerEditor::of(m_interface))
        connect(organizer, &KV::OrganizerEditor::itemClicked, this, &MBackgroundEditor::setPos, Qt::UniqueConnection);
    m_active = true;
    m_view.activate();
    // New controls show the file and definition already there.
    if (makeControls()) {
        showWindowModes();
        updateSelector();
    }
}

void MBackgroundEditor::deactivate()
{
    // Runs first, while the preview still has its playback state to save. updateEnabled() comes
    // last because it has to see m_active already false.
    stopSaveState();
    if (KV::OrganizerEditor* organizer = KV::OrganizerEditor::of(m_interface))
        disconnect(organizer, &KV::OrganizerEditor::itemClicked, this, &MBackgroundEditor::setPos);
    m_active = false;
    m_view.deactivate();
    updateEnabled();
}

void MBackgroundEditor::updateOrganizer()
{
    if (KV::OrganizerEditor* organizer = KV::OrganizerEditor::of(m_interface)) {
        MBackgroundDef* definition = m_view.definition();
        organizer->setObject(definition ? definition->model() : nullptr);
    }
}

MBackgroundDef* MBackgroundEditor::currentDef() const
{
    return m_view.definition();
}

void MBackgroundEditor::makeCurrent()
{
    if (!m_active && m_interface)
        m_interface->switchEditor(this);
}

bool MBackgroundEditor::isVersion11() const
{
    return m_view.backgrounds() && m_view.backgrounds()->document()->root().version() > 0x02FFFFFF;
}

void MBackgroundEditor::navigateTo(unsigned line, unsigned)
{
    emit setSelPos(int(line));
}

void MBackgroundEditor::setPos(int index)
{
    // A negative index means no element, and dropping it leaves the present selection as it is.
    if (index >= 0)
        emit setSelPos(index);
}

void MBackgroundEditor::setCurrentFile(KV::ProjectFile* file)
{
    stopSaveState();
    // stopSaveState() puts the pointer back when it is done, so it is cleared only now. The data
    // hangs on a definition of the old file, and nothing the view reports during the switch may be
    // written to it.
    m_editorData = nullptr;
    const bool changed = m_view.setCurrentFile(file);
    // The old file's elements may be released with it.
    if (changed)
        m_element = nullptr;
    if (m_controllerEditor)
        m_controllerEditor->setControllers(m_view.backgrounds() ? m_view.backgrounds()->controllers() : nullptr);
    m_currentFile = m_view.backgrounds();
    // A changed file reaches the organizer by way of updateDefMenu() and defsChanged(). An
    // unchanged one skips that path, so the organizer is given its model directly.
    if (changed) {
        showWindowModes();
        updateDefMenu();
    } else {
        updateOrganizer();
    }
    if (!m_interface)
        return;
    // The controller editor is the default side panel, and the organizer takes its place when the
    // option asks for it.
    KV::ExtraEditor* side = m_controllerEditor;
    if (m_interface->option(QStringLiteral("show_organizer"), QVariant()).toBool())
        side = m_interface->defaultExtraEditor(KV::Interface::ExtraEditorOrganizer);
    m_interface->switchExtraEditor(side, 0);
}

void MBackgroundEditor::showWindowModes()
{
    if (!m_view.backgrounds() || !m_interface)
        return;
    static const int longModes[] = {172, 173, 174, -1};
    static const int shortModes[] = {172, 173, -1};
    // Changing the entries can make the combo box report a new index. The raised depth keeps
    // canChangeFieldValue() false meanwhile, so the refill is not written into the element as a
    // window mode.
    ++m_fillDepth;
    m_interface->changeControlTranslation(QStringLiteral("bgs_window_mode"), isVersion11() ? longModes : shortModes);
    --m_fillDepth;
}

void MBackgroundEditor::updateDefMenu()
{
    // Read before the old entries are deleted below. The header word is what survives a rebuild,
    // since the position of a definition can shift when another one is added or removed.
    const QString remembered = m_defGroup.checkedAction() ? m_defGroup.checkedAction()->text() : QString();
    KV::Menu* menu = m_interface ? m_interface->menu("backgrounds") : nullptr;
    if (menu) {
        const QList<QAction*> entries = menu->actions();
        for (int i = m_fixedEntries; i < entries.size(); ++i)
            menu->removeAction(entries.at(i));
    }
    // actions() returns a copy of the list, so the group can drop each entry as it is destroyed
    // without disturbing the loop. The separator is a child of the editor and not of the group,
    // hence the search by object name.
    qDeleteAll(m_defGroup.actions());
    qDeleteAll(findChildren<QAction*>(QStringLiteral("bgs_def_separator"), Qt::FindDirectChildrenOnly));
    const QList<MBackgroundDef*> definitions =
        m_view.backgrounds() ? m_view.backgrounds()->definitions() : QList<MBackgroundDef*>();
    if (!definitions.isEmpty() && menu) {
        auto* separator = new QAction(this);
        separator->setObjectName(QStringLiteral("bgs_def_separator"));
        separator->setSeparator(true);
        menu->addAction(separator);
    }
    QAction* checked = nullptr;
    for (int j = 0; j < definitions.size(); ++j) {
        auto* entry = new QAction(definitions.at(j)->headerWord(), &m_defGroup);
        // The object name carries the index that defsChanged() reads back. The text could not
        // serve for that, since two definitions may share a header word.
        entry->setObjectName(QString::number(j));
        entry->setCheckable(true);
        // With equal header words the first one wins, and the first entry is also the choice when
        // the remembered word is gone.
        if (!checked && !remembered.isEmpty() && entry->text() == remembered)
            checked = entry;
        if (menu)
            menu->addAction(entry);
    }
    if (!checked && !m_defGroup.actions().isEmpty())
        checked = m_defGroup.actions().first();
    if (checked)
        checked->setChecked(true);
    // Also called with null when there are no definitions, which clears the element, the saved
    // playback pointer and the controller type.
    defsChanged(checked);
}

void MBackgroundEditor::defsChanged(QAction* entry)
{
    stopSaveState();
    MBackgroundDef* definition = nullptr;
    if (entry && m_view.backgrounds()) {
        bool ok = false;
        const int index = entry->objectName().toInt(&ok);
        // value() gives null for an index outside the list, so an outdated entry ends in the
        // branch for no definition.
        if (ok)
            definition = m_view.backgrounds()->definitions().value(index);
    }
    const bool changed = m_view.setCurrentDef(definition, nullptr);
    updateOrganizer();
    if (!definition) {
        m_element = nullptr;
        m_editorData = nullptr;
        updateEnabled();
        if (m_controllerEditor)
            m_controllerEditor->setControllerType(QString());
        return;
    }
    // The same definition keeps its tick, selection and playback data. Going on would reset the
    // preview each time the menu is rebuilt.
    if (!changed)
        return;
    updateRange();
    // The saved position is applied after updateRange(), whose replay would otherwise come on top
    // of it. A definition left while playing at tick 40 comes back at tick 40, but paused.
    m_editorData = &savedPlayback(definition);
    if (m_workspace && m_workspace->timeLine())
        m_workspace->timeLine()->setCurrentTick(m_editorData->tick, true);
    if (m_editorData->resumePaused)
        m_view.setState(MBackgroundView::Pause);
    if (m_controllerEditor)
        m_controllerEditor->setControllerType(definition->headerWord());
}

// The cast relies on nothing but EditorData being stored under this Id. Fresh data means tick 0,
// element 0 and no pause. The data belongs to the definition once it is set, so a reference or
// pointer to it must not outlive that definition.
MBackgroundEditor::EditorData& MBackgroundEditor::savedPlayback(MBackgroundDef* definition)
{
    auto* data = static_cast<EditorData*>(definition->userData(EditorData::Id));
    if (!data) {
        data = new EditorData;
        definition->setUserData(EditorData::Id, data);
    }
    return *data;
}

void MBackgroundEditor::updateRange()
{
    m_view.resetPlayback();
    updateSelector();
    EditorData* saved = m_editorData;
    // refreshTick() can report ticks of its own. With the pointer cleared, tickChanged() drops
    // them and the saved tick stays the one the user left.
    m_editorData = nullptr;
    m_view.refreshTick();
    m_editorData = saved;
}

void MBackgroundEditor::updateSelector()
{
    MBackgroundDef* definition = m_view.definition();
    auto* selector = m_interface ? qobject_cast<QScrollBar*>(m_interface->control(QStringLiteral("bgs_sel"))) : nullptr;
    if (selector) {
        // New limits and setSelPos can make the selector report a value. selPosChanged() ignores
        // it while the depth is raised, and the direct call after the block then handles the final
        // index once.
        ++m_fillDepth;
        // Five elements give the range 0 to 4. One element and none both give 0, and
        // selPosChanged() tells those two apart by the size of the list.
        const int maximum = definition ? qMax(0, int(definition->elements().size()) - 1) : 0;
        if (selector->minimum() != 0)
            selector->setMinimum(0);
        if (selector->maximum() != maximum)
            selector->setMaximum(maximum);
        if (definition) {
            // Keeps the index inside a list that became shorter: with element 4 of five selected
            // and one removed, the maximum is 3 and the selection moves to 3.
            currentIndexOf(definition) = qMin(currentIndexOf(definition), maximum);
            emit setSelPos(currentIndexOf(definition));
        }
        --m_fillDepth;
        selPosChanged(definition ? currentIndexOf(definition) : 0);
    }
    updateEnabled();
}

void MBackgroundEditor::selPosChanged(int index)
{
    MBackgroundDef* definition = m_view.definition();
    // Reports that arrive during a fill are dropped here, so code that lowers m_fillDepth again
    // must call this method itself if the selection has to be brought up to date.
    if (m_fillDepth > 0 || !definition)
        return;
    makeCurrent();
    currentIndexOf(definition) = index;
    // Index 0 of an empty definition is not inside, so m_element becomes null and the text reads 0
    // / 0.
    const bool inside = index >= 0 && index < int(definition->elements().size());
    m_element = inside ? definition->elements().at(index) : nullptr;
    if (m_element) {
        m_view.graphicsRenderer()->setSelectedSprite(index);
        // Filling the fields makes their controls report changes. The raised depth stops those
        // from being written back to the element they were just read from. The text counts from
        // one, so index 2 of five reads 3 / 5.
        ++m_fillDepth;
        emit setPosText(QStringLiteral("%1 / %2").arg(index + 1).arg(int(definition->elements().size())));
        emitFields(m_element);
        --m_fillDepth;
    } else {
        emit setPosText(QStringLiteral("0 / 0"));
        emitFields(nullptr);
    }
    if (m_workspace)
        m_workspace->update();
    updateEnabled();
}

// The two depths tell where a change came from. One from outside the fields gets a full replay,
// one from a field refreshes only the selector, and one made during a fill just repaints, so its
// maker has to update the fields.
void MBackgroundEditor::codeChanged()
{
    // A field's write asks for the delayed replay itself: replaying every element of the
    // definition at once would make each keystroke cost as much as the stage is long.
    if (m_fillDepth == 0 && changeNotFromField())
        updateRange();
    else if (m_fillDepth == 0)
        updateSelector();
    m_view.graphicsRenderer()->update();
}

void MBackgroundEditor::tickChanged(unsigned int tick)
{
    // The pointer doubles as the recording switch: updateRange() and stopSaveState() clear it
    // while they cause ticks that are not the user's.
    if (m_editorData)
        m_editorData->tick = tick;
}

void MBackgroundEditor::playStateChanged(MBackgroundView::PlaybackState state)
{
    m_playback.show(state);
    // Any state other than Pause clears the mark, which is why stopSaveState() detaches the data
    // before it stops the preview.
    if (m_editorData)
        m_editorData->resumePaused = state == MBackgroundView::Pause;
    m_view.graphicsRenderer()->setPositioningBehavior(state == MBackgroundView::Stop ? KV::GraphicsRenderer::SelectableSpritesOnly
                                                                           : KV::GraphicsRenderer::AnySprite);
}

void MBackgroundEditor::setPlayback(MBackgroundView::PlaybackState state)
{
    m_view.setState(state);
    // Also when the state did not change: a second click checks the action again.
    m_playback.show(m_view.playbackState());
    updateEnabled();
}

void MBackgroundEditor::playChanged(bool)
{
    if (m_fillDepth > 0)
        return;
    makeCurrent();
    setPlayback(MBackgroundView::Play);
}

void MBackgroundEditor::pauseChanged(bool)
{
    if (m_fillDepth > 0)
        return;
    if (m_view.playbackState() != MBackgroundView::Play) {
        // Only a playing preview can be paused.
        m_playback.show(m_view.playbackState());
        return;
    }
    makeCurrent();
    setPlayback(MBackgroundView::Pause);
}

void MBackgroundEditor::stopChanged(bool)
{
    forceStop();
}

// Does nothing during a fill, so a caller inside one cannot count on the preview being stopped
// afterwards.
void MBackgroundEditor::forceStop()
{
    if (m_fillDepth == 0)
        setPlayback(MBackgroundView::Stop);
}

void MBackgroundEditor::stopSaveState()
{
    // Detached for the stop, so that the stop neither clears resumePaused nor overwrites the tick.
    // A paused preview already has its mark from playStateChanged(); a playing one gets it here
    // and so returns paused.
    EditorData* saved = m_editorData;
    m_editorData = nullptr;
    if (saved && m_view.playbackState() == MBackgroundView::Play)
        saved->resumePaused = true;
    forceStop();
    m_editorData = saved;
}

void MBackgroundEditor::forcePause()
{
    // A paused or stopped preview is left alone and keeps its tick.
    if (m_view.playbackState() != MBackgroundView::Play)
        return;
    pauseChanged(true);
    m_view.resetPlayback();
}

// The gate for value slots: closed while another editor is active, and closed while the fields are
// being filled.
bool MBackgroundEditor::canChangeFieldValue() const
{
    return m_active && m_fillDepth == 0;
}

void MBackgroundEditor::add()
{
    makeCurrent();
    forceStop();
    MBackgroundDef* definition = m_view.definition();
    if (!definition)
        return;
    AddBG dialog(m_interface ? m_interface->mainWindow() : nullptr);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The dialog keeps Ok off for a bad name; a name set past it is refused here too.
    if (!isValidName(dialog.name()))
        return;
    KV::CodeDocument* document = definition->document();
    if (!document)
        return;
    // The section and its type line are one undo step.
    document->beginChange();
    // The new element goes right after the selected one: with index 1 of three selected it is
    // inserted at 2, and in an empty definition at 0. The index moves before the insertion, so a
    // selector update caused by it already lands on the new element.
    currentIndexOf(definition) = int(definition->elements().size()) ? currentIndexOf(definition) + 1 : 0;
    // The size is the proof of success, since insert() may return an element without having added
    // one.
    const int before = int(definition->elements().size());
    MBackground* element = definition->insert(unsigned(currentIndexOf(definition)), dialog.name());
    // Only an element that joined the definition is typed: the model otherwise hands back
    // one that was there before.
    if (element && int(definition->elements().size()) == before + 1)
        element->setType(dialog.type());
    else
        KV::Interface::askUser(KV::Interface::Critical, QStringLiteral("No BGDef!"),
                               QStringLiteral("A Background element cannot be added because there's no BGDef!"),
                               KV::Interface::Ok, KV::Interface::Ok);
    document->endChange();
}

void MBackgroundEditor::del()
{
    forceStop();
    MBackgroundDef* definition = m_view.definition();
    if (!m_element || !definition)
        return;
    if (m_interface && m_interface->option(QStringLiteral("confirm_delete"), QVariant()).toBool()) {
        const KV::Interface::Button answer = KV::Interface::askUser(
            KV::Interface::Question, MTranslator::instance()->trText(118),
            QStringLiteral("Do you really want to delete the background?"), KV::Interface::Yes | KV::Interface::No,
            KV::Interface::Yes);
        if (answer != KV::Interface::Yes)
            return;
    }
    // Left until the question is answered, so a refusal does not switch editors.
    makeCurrent();
    m_element->remove(true);
}

void MBackgroundEditor::duplicate()
{
    makeCurrent();
    forceStop();
    MBackgroundDef* definition = m_view.definition();
    if (!m_element || !definition)
        return;
    KV::CodeDocument* document = m_element->document();
    if (!document)
        return;
    // selectedText() separates lines with U+2029, which has to become a plain line feed before the
    // text goes back into a document. One closing line feed is cut off, so a section ending in a
    // break is handed to insertAfter() without it.
    const QString section = m_element->selectAll().selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    // Moved before the insertion, as in add(), so that the copy becomes the selected element.
    ++currentIndexOf(definition);
    document->insertAfter(m_element, section.endsWith(QLatin1Char('\n')) ? section.chopped(1) : section, false);
}

void MBackgroundEditor::copy()
{
    // Without an element the clipboard keeps its content.
    if (!m_element)
        return;
    QApplication::clipboard()->setText(
        m_element->selectAll().selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n')));
}

// Unlike del(), this asks no question, whatever confirm_delete says; the section remains on the
// clipboard.
void MBackgroundEditor::cut()
{
    copy();
    if (!m_element)
        return;
    forceStop();
    m_element->remove(true);
}

void MBackgroundEditor::paste()
{
    forceStop();
    KV::CodeDocument* document = m_element ? m_element->document() : nullptr;
    if (!document)
        return;
    // The clipboard takes the place of the whole section, whatever it holds; the line break
    // that ends the section stays, so the next header keeps its own line.
    QTextCursor section = m_element->selectAll();
    QString text = QApplication::clipboard()->text();
    // The two tests look for different characters because the selection uses U+2029 and the
    // clipboard a line feed. A section that ends the document without a break gets none added.
    if (section.selectedText().endsWith(QChar::ParagraphSeparator) && !text.endsWith(QLatin1Char('\n')))
        text += QLatin1Char('\n');
    document->insertOnCursor(text, section);
}

QList<KV::ProjectFile::SearchResult> MBackgroundEditor::find(const KV::RegExp& pattern, unsigned flags)
{
    QList<KV::ProjectFile::SearchResult> results;
    MBackgroundDef* definition = m_view.definition();
    // An empty pattern would match every name, so it counts as no search.
    if (pattern.pattern().isEmpty() || !definition || int(definition->elements().size()) == 0)
        return results;
    const QList<MBackground*>& elements = definition->elements();
    const int last = elements.size() - 1;
    const int current = currentIndexOf(definition);
    // A search from the edge already covers the whole list, and wrapping would only go over it
    // again.
    const bool wrap = (flags & FindWrap) && !(flags & FindFromEdge);
    if (flags & FindAll) {
        for (int row = 0; row <= last; ++row)
            doSearch(pattern, elements.at(row), unsigned(row), results);
    } else if (flags & FindBackward) {
        // With five elements and row 2 selected this tries 1 and 0, then 4, 3 and 2 when wrapping.
        // The selected row comes last, so it is found again only if no other row matches.
        if (!searchRange(pattern, elements, (flags & FindFromEdge) ? last : current - 1, 0, -1, results) && wrap)
            searchRange(pattern, elements, last, current, -1, results);
    } else {
        // The mirror case: row 2 of five tries 3 and 4, then 0, 1 and 2.
        if (!searchRange(pattern, elements, (flags & FindFromEdge) ? 0 : current + 1, last, 1, results) && wrap)
            searchRange(pattern, elements, 0, current, 1, results);
    }
    // After FindAll the first result is the topmost match, as the rows were collected in ascending
    // order.
    if (!results.isEmpty())
        emit setSelPos(int(results.first().line));
    return results;
}

void MBackgroundEditor::replace(const QList<KV::ProjectFile::SearchResult>& results, const QString& text)
{
    MBackgroundDef* definition = m_view.definition();
    if (!definition)
        return;
    // Several renames share one change on the file, while a single one needs no bracket. The same
    // flag guards both ends, so begin and end stay paired.
    const bool bracket = results.size() > 1 && m_currentFile;
    if (bracket)
        m_currentFile->beginChange();
    QStringList refused;
    for (const KV::ProjectFile::SearchResult& hit : results) {
        // Results can be older than the definition, and a row past its present end is skipped.
        if (int(hit.line) >= int(definition->elements().size()))
            continue;
        const QString name = KV::RegExp::fillCaptures(text, hit.captures);
        if (isValidName(name))
            definition->elements().at(int(hit.line))->setName(name);
        else
            refused << name;
    }
    if (bracket)
        m_currentFile->endChange();
    // Fills the fields again for the selected element, whose name may be among those replaced.
    selPosChanged(currentIndexOf(definition));
    // Shown once for all refused names and only after the change is closed, so the box does not
    // wait for an answer in the middle of it.
    if (!refused.isEmpty())
        KV::Interface::askUser(KV::Interface::Warning, MTranslator::instance()->trText(113),
                               tr("These names cannot be used, as a section header cannot hold a comma or a "
                                  "square bracket:\n%1")
                                   .arg(refused.join(QLatin1Char('\n'))),
                               KV::Interface::Ok, KV::Interface::Ok);
}

MBackground* MBackgroundEditor::elementAt(int index) const
{
    const MBackgroundDef* definition = m_view.definition();
    // value() returns null for a negative or too large index, so callers need just one null test.
    return definition ? definition->elements().value(index) : nullptr;
}

MBackground* MBackgroundEditor::elementAtTickZero(int index)
{
    MBackground* element = elementAt(index);
    // Without a workspace or a timeline there is no tick to compare, and the edit is accepted.
    if (element && m_workspace && m_workspace->timeLine()
        && m_workspace->timeLine()->currentTick() != 0) {
        // The edit is undone on screen: the element is drawn as its lines say.
        m_view.refreshTick();
        return nullptr;
    }
    return element;
}

void MBackgroundEditor::itemMoved(int index, QPoint step)
{
    MBackgroundDef* definition = m_view.definition();
    // The two boxes show the selected element, so a drag of another one must not move their
    // values.
    if (!definition || index != currentIndexOf(definition) || !m_startXBox || !m_startYBox)
        return;
    // During the drag only the boxes follow. The raised depth keeps their change signals from
    // writing each step, and itemReleased() writes the result once.
    ++m_fillDepth;
    m_startXBox->setValue(m_startXBox->value() + step.x());
    m_startYBox->setValue(m_startYBox->value() + step.y());
    --m_fillDepth;
}

void MBackgroundEditor::itemReleased(int index, QPoint offset)
{
    MBackground* element = elementAt(index);
    if (!element)
        return;
    ++m_fillDepth;
    // The offset is added to the stored start, which itemMoved() left alone, so the steps are not
    // counted twice: a start of 10, 20 with an offset of 5, -3 becomes 15, 17.
    element->setStart(element->settings().start + QPointF(offset));
    // codeChanged() leaves the fields alone while the depth is raised, so they are set here, from
    // the settings the element now holds. itemScaled() and windowChanged() do the same.
    if (element == m_element) {
        emit setStartX(element->settings().start.x());
        emit setStartY(element->settings().start.y());
    }
    --m_fillDepth;
}

void MBackgroundEditor::itemScaled(int index, QPointF scale)
{
    MBackground* element = elementAtTickZero(index);
    if (!element)
        return;
    ++m_fillDepth;
    // The scale replaces the stored one, unlike the offset in itemReleased(), which is added.
    element->setScaleStart(scale);
    if (element == m_element) {
        emit setScaleStartX(element->settings().scaleStart.x());
        emit setScaleStartY(element->settings().scaleStart.y());
    }
    --m_fillDepth;
}

void MBackgroundEditor::windowChanged(int index, QRect rectangle)
{
    MBackground* element = elementAtTickZero(index);
    if (!element)
        return;
    const auto* project = dynamic_cast<const MProject*>(m_view.backgrounds()->project());
    // A project of another type makes the cast null, and the size 320 by 240 is used.
    const QPair<qint32, qint32> local = project ? project->localCoord() : qMakePair(320, 240);
    const int w = local.first;
    const int h = local.second;
    const int half = w / 2;
    ++m_fillDepth;
    // The preview has x = 0 in the middle, and the corners are inclusive. At 320 by 240 the full
    // screen runs from -160, 0 to 159, 239, and a rectangle of just that size means no window at
    // all.
    if (rectangle == QRect(QPoint(-half, 0), QPoint(w - half - 1, h - 1))) {
        element->setWindowMode(MBackground::NoWindow);
    } else {
        MBackground::WindowMode mode = element->settings().windowMode;
        // An element without a window needs a mode before it can hold a rectangle, and the file's
        // version decides which. An element that has a mode keeps it.
        if (mode == MBackground::NoWindow)
            mode = isVersion11() ? MBackground::MaskWindow : MBackground::Window;
        // The Window mode counts x from the left edge of the screen, so half the width is added:
        // at width 320 a left side of -100 is stored as 60. Other modes keep the middle as their
        // origin.
        element->setWindow(mode, mode == MBackground::Window ? rectangle.translated(half, 0) : rectangle);
    }
    if (element == m_element) {
        emit setWinMode(int(element->settings().windowMode));
        showWindow(*element);
    }
    --m_fillDepth;
}
