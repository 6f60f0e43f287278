/*
 * Lets the user build a throw: for each element of player 1's throwing animation, a bind holds
 * player 2's place and priority. The slider picks the element, and its slot is the common refresh:
 * it finds the frames of both players for that moment, places player 2's cross and fills the
 * fields. Edits of a bind stay in m_binds until getThrow() collects them, whereas edits of the
 * thrown animation go into player 1's project at once. m_updating counts the blocks in which the
 * dialog writes its own fields, and the slots that store values do nothing while it is above 0.
 */
#include "throwdlg.h"
#include "ui_throwdlg.h"

#include "animation/manimation.h"
#include "animation/mframe.h"
#include "animeditor/addanim.h"
#include "twoplayer/twoplayerlists.h"

#include "kv/code/animations.h"
#include "kv/core/interface.h"
#include "kv/project/project.h"

#include <algorithm>

namespace {

// The start tick of frame `frame`: the times of the frames before it, up to one that lasts
// for ever.
int startTick(const MAnimation& animation, unsigned frame)
{
    int tick = 0;
    for (unsigned i = 0; i < std::min(frame, animation.frameCount()); ++i) {
        const int time = animation.frameAt(i)->delay();
        if (time < 0)
            break;
        tick += time;
    }
    return tick;
}

// The frame whose span holds `tick`; the last one when the animation ends before.
int frameAtTick(const MAnimation& animation, int tick)
{
    const int count = int(animation.frameCount());
    int total = 0;
    for (int i = 0; i < count; ++i) {
        const int time = animation.frameAt(unsigned(i))->delay();
        if (time < 0)
            return i;
        total += time;
        if (total > tick)
            return i;
    }
    return count - 1;
}

int actionOf(const KV::AnimationCode* animation)
{
    // The cast is unchecked: the animations handed in have to be MAnimation objects.
    return animation ? static_cast<const MAnimation*>(animation)->number() : -1;
}

} // namespace

ThrowDlg::ThrowDlg(KV::Interface* interface)
    : QDialog(interface->mainWindow()), m_ui(new Ui_ThrowDlg), m_interface(interface)
{
    m_ui->setupUi(this);
    m_ui->addAnim->setIcon(interface->icon(QStringLiteral("anim_add")));
    m_ui->insFrame->setIcon(interface->icon(QStringLiteral("anim_frame_add")));
    m_ui->delFrame->setIcon(interface->icon(QStringLiteral("anim_frame_delete")));
    connect(m_ui->ins, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_ui->close, &QPushButton::clicked, this, &QDialog::reject);
    // Player 1 stays at the view origin; player 2 is dragged.
    m_view.reset(new TwoPlayerView(this, m_ui->mainLayout, 1));
    connect(&m_view->renderer(), &KV::GraphicsRenderer::itemMoved, this, &ThrowDlg::offsetChanged);
    TwoPlayerSpriteProvider& provider = m_view->provider();
    provider.items[0].setProject(interface->currentProject(), m_view->resolution());
    const KV::Animations* own = provider.items[0].animations;
    // All three lists offer player 1's animations, the thrown one included, and their entries
    // serve as indexes into that collection.
    QComboBox* const lists[] = {m_ui->p1Anim, m_ui->p1AnimStart, m_ui->p2Anim};
    for (QComboBox* list : lists)
        TwoPlayerLists::addAnimations(*list, own);
    TwoPlayerLists::addProjects(*m_ui->projs, *interface);
    m_ui->projs->setCurrentIndex(interface->projectIndex(provider.items[0].project));
    selectAction(*m_ui->p2Anim, provider.items[1].animations, 820);
    selectAction(*m_ui->p1AnimStart, own, 800);
    selectAction(*m_ui->p1Anim, own, 810);
    setWindowIcon(interface->icon(QStringLiteral("st_throw")));
}

ThrowDlg::~ThrowDlg() = default;

void ThrowDlg::selectAction(QComboBox& combo, const KV::Animations* animations, int action)
{
    if (!animations)
        return;
    // A negative result of find() becomes entry 0, so the first animation is chosen instead.
    combo.setCurrentIndex(std::max(animations->find(0, action), 0));
}

Throw ThrowDlg::getThrow() const
{
    const TwoPlayerSpriteProvider& provider = m_view->provider();
    const KV::Animations* own = provider.items[0].animations;
    const int start = m_ui->p1AnimStart->currentIndex();
    Throw record;
    record.stateDef = m_ui->p1SDef->value();
    // The start animation isn't shown in the view, so it is taken from its list; the other two
    // come from the provider.
    record.startAnimation = own && start >= 0 ? actionOf(own->at(unsigned(start))) : -1;
    record.throwingAnimation = actionOf(provider.items[0].animation);
    record.thrownAnimation = actionOf(provider.items[1].animation);
    record.xVelocity = m_ui->xVel->value();
    record.yVelocity = m_ui->yVel->value();
    record.binds = m_binds;
    return record;
}

// The height that on_res_currentIndexChanged keeps around the view is measured from the laid-out
// dialog, so the first resolution is applied on showing. Each further show returns to entry 1. The
// list is set muted and the slot called by hand, so that it also runs if entry 1 was already
// chosen.
void ThrowDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    ++m_updating;
    m_ui->res->setCurrentIndex(1);
    --m_updating;
    on_res_currentIndexChanged(1);
}

// Null when there are no elements. The pointer leads into m_binds, so it must not be kept across a
// resize.
Bind* ThrowDlg::currentBind()
{
    const int element = m_ui->horizontalSlider->value();
    return element >= 0 && element < m_binds.size() ? &m_binds[element] : nullptr;
}

// Calls the slot directly, because setting the slider to its present value would signal nothing.
void ThrowDlg::showElement()
{
    on_horizontalSlider_valueChanged(m_ui->horizontalSlider->value());
}

// Player 2 plays an animation of player 1's project, whichever project is chosen for player 2.
// With no entry, index -1, the animation becomes null and the view isn't refreshed.
void ThrowDlg::setThrownAnimation(int index)
{
    TwoPlayerSpriteProvider& provider = m_view->provider();
    const KV::Animations* own = provider.items[0].animations;
    provider.items[1].animation =
        own && index >= 0 && unsigned(index) < own->count() ? static_cast<MAnimation*>(own->at(unsigned(index))) : nullptr;
    if (provider.items[1].animation)
        showElement();
}

void ThrowDlg::on_p1Anim_currentIndexChanged(int index)
{
    TwoPlayerSpriteProvider& provider = m_view->provider();
    provider.setAnimation(0, unsigned(index));
    const MAnimation* animation = provider.items[0].animation;
    ++m_updating;
    // The field may limit the count to its range, so the value used below is read back from it.
    // The direct call covers a new animation with the same count, for which the field sends no
    // signal.
    m_ui->elem->setValue(animation ? int(animation->frameCount()) : 0);
    --m_updating;
    on_elem_valueChanged(m_ui->elem->value());
}

void ThrowDlg::on_elem_valueChanged(int count)
{
    if (m_updating > 0)
        return;
    // Binds that remain keep their values, and new ones start at 75, 0. Lowering the count
    // discards the last binds for good.
    m_binds.resize(count);
    ++m_updating;
    // A lower maximum can pull the slider back, from 6 to 3 for a count of 4. That is muted, and
    // showElement then shows the element it ended on.
    m_ui->horizontalSlider->setMaximum(std::max(count - 1, 0));
    --m_updating;
    showElement();
}

// The frames are set first, since showElementFields reads the thrown frame from the provider.
void ThrowDlg::on_horizontalSlider_valueChanged(int element)
{
    if (m_updating > 0 || element < 0 || element >= m_binds.size())
        return;
    TwoPlayerSpriteProvider& provider = m_view->provider();
    const MAnimation* throwing = provider.items[0].animation;
    // There may be more elements than throwing frames; the surplus ones hold the last frame.
    const int frame = throwing ? std::max(std::min(element, int(throwing->frameCount()) - 1), 0) : 0;
    provider.setFrame(0, frame, false, false, 0);
    const int tick = throwing ? startTick(*throwing, unsigned(frame)) : 0;
    const MAnimation* thrown = provider.items[1].animation;
    // Player 2's frame is the one running when player 1's begins. With throwing times 5, 5, 8 and
    // thrown times 4, 20, element 2 starts at tick 10, which falls in thrown frame 1. Player 2 is
    // flipped horizontally.
    provider.setFrame(1, thrown ? frameAtTick(*thrown, tick) : -1, true, false, 1);
    updateOffset(element);
    m_view->repaint();
    showElementFields(element);
}

// The element must be within m_binds. Muting matters here: the slots of grp, idx and flipList
// would write these values back into the frame, even while they are only half updated.
void ThrowDlg::showElementFields(int element)
{
    const Bind& bind = m_binds.at(element);
    const MFrame* frame = m_view->provider().items[1].frame;
    ++m_updating;
    m_ui->bindX->setValue(bind.x);
    m_ui->bindY->setValue(bind.y);
    m_ui->bindPriority->setValue(bind.priority);
    m_ui->grp->setValue(frame ? frame->properties().group : -1);
    m_ui->idx->setValue(frame ? frame->properties().index : -1);
    m_ui->flipList->setCurrentIndex(frame ? frame->properties().flip & 3 : 0);
    --m_updating;
}

// Pass the slider's element: the cross is placed from this bind, but offsetChanged stores the
// result in the current one.
void ThrowDlg::updateOffset(int element)
{
    if (element < 0 || element >= m_binds.size())
        return;
    const double ratio = m_view->ratio(0);
    const Bind& bind = m_binds.at(element);
    // Binds are in player 1's units, so both coordinates use ratio(0). Reading the place back
    // rounds it to pixels: at ratio 2, 10.3 asks for 20.6, becomes 21 and is stored as 10.5.
    m_view->placeCross(KV::GraphicsRenderer::SecondaryCrossItem, QPointF(bind.x * ratio, bind.y * ratio));
    offsetChanged(KV::GraphicsRenderer::SecondaryCrossItem, 0,
                  m_view->renderer().itemPosition(KV::GraphicsRenderer::SecondaryCrossItem, 0).toPoint());
}

void ThrowDlg::offsetChanged(KV::GraphicsRenderer::ItemType type, int, QPoint position)
{
    Bind* bind = type == KV::GraphicsRenderer::SecondaryCrossItem ? currentBind() : nullptr;
    if (!bind)
        return;
    const double ratio = m_view->ratio(0);
    bind->x = position.x() / ratio;
    bind->y = position.y() / ratio;
    ++m_updating;
    m_ui->bindX->setValue(bind->x);
    m_ui->bindY->setValue(bind->y);
    --m_updating;
}

void ThrowDlg::setBindCoordinate(double Bind::*coordinate, double value)
{
    Bind* bind = m_updating > 0 ? nullptr : currentBind();
    if (!bind)
        return;
    bind->*coordinate = value;
    // Moves the cross and writes the rounded coordinate back into the bind and its field.
    updateOffset(m_ui->horizontalSlider->value());
}

void ThrowDlg::on_bindX_valueChanged(double x)
{
    setBindCoordinate(&Bind::x, x);
}

void ThrowDlg::on_bindY_valueChanged(double y)
{
    setBindCoordinate(&Bind::y, y);
}

void ThrowDlg::on_bindPriority_valueChanged(int priority)
{
    Bind* bind = m_updating > 0 ? nullptr : currentBind();
    if (bind)
        bind->priority = priority;
}

void ThrowDlg::on_projs_currentIndexChanged(int index)
{
    KV::Project* project = m_interface->projectAt(unsigned(index));
    if (!project)
        return;
    m_view->provider().items[1].setProject(project, m_view->resolution());
    // The same list entry is applied again, so that the thrown animation is shown with the newly
    // chosen project.
    setThrownAnimation(m_ui->p2Anim->currentIndex());
}

void ThrowDlg::on_p2Anim_currentIndexChanged(int index)
{
    setThrownAnimation(index);
}

void ThrowDlg::on_res_currentIndexChanged(int index)
{
    if (m_updating > 0)
        return;
    m_view->setResolution(index, m_interface);
    // The second argument is the height that the rest of the dialog takes up beside the view.
    m_view->fitDialog(this, height() - m_view->widget()->height(), true);
    // The binds keep their units, so the cross has to be placed again with the new ratio.
    showElement();
}

// Edits a copy of the frame's properties and sets it back as a whole, then refreshes. The frame
// belongs to the project's animation, so the change is not held back until the dialog is accepted.
template <class Change>
void ThrowDlg::changeThrownFrame(Change change)
{
    MFrame* frame = m_updating > 0 ? nullptr : m_view->provider().items[1].frame;
    if (!frame)
        return;
    MFrame::Properties properties = frame->properties();
    change(properties);
    frame->setProperties(properties);
    showElement();
}

void ThrowDlg::on_grp_valueChanged(int group)
{
    changeThrownFrame([group](MFrame::Properties& p) { p.group = group; });
}

void ThrowDlg::on_idx_valueChanged(int number)
{
    changeThrownFrame([number](MFrame::Properties& p) { p.index = number; });
}

void ThrowDlg::on_flipList_currentIndexChanged(int flags)
{
    // A list without a selection reports -1, which is stored as no flip.
    changeThrownFrame([flags](MFrame::Properties& p) { p.flip = quint8(std::max(flags, 0)); });
}

void ThrowDlg::on_addAnim_clicked()
{
    KV::Animations* own = m_view->provider().items[0].animations;
    if (!own)
        return;
    AddAnim dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    auto* added = static_cast<MAnimation*>(own->add(dialog.identifier()));
    if (!added)
        return;
    QString text = dialog.identifier();
    if (!dialog.name().isEmpty()) {
        text += QStringLiteral(" - ") + dialog.name();
        added->setName(dialog.name());
    }
    added->addFrame(-1);
    QComboBox* const lists[] = {m_ui->p1Anim, m_ui->p1AnimStart, m_ui->p2Anim};
    // The lists are matched to the animations by index, so the new entry at their end relies on
    // add() having put the animation last.
    for (QComboBox* list : lists)
        list->addItem(text);
    // Selects the new animation as the thrown one through on_p2Anim_currentIndexChanged.
    m_ui->p2Anim->setCurrentIndex(m_ui->p2Anim->count() - 1);
    ++m_updating;
    m_ui->horizontalSlider->setValue(0);
    --m_updating;
    on_horizontalSlider_valueChanged(0);
}

// Splits the thrown frame at the tick where the current element starts, so that player 2 can
// change there. A thrown frame starting at 4 with time 20, split at 10, gets time 6, and the new
// one 4 + 20 - 10 = 14. After the last frame, the new one lasts for ever.
void ThrowDlg::on_insFrame_clicked()
{
    TwoPlayerSpriteProvider& provider = m_view->provider();
    const MAnimation* throwing = provider.items[0].animation;
    MAnimation* thrown = provider.items[1].animation;
    MFrame* current = provider.items[1].frame;
    if (!throwing || throwing->frameCount() == 0 || !thrown || !current)
        return;
    const int at = startTick(*throwing, unsigned(std::max(m_ui->horizontalSlider->value(), 0)));
    const int row = thrown->indexOfFrame(current);
    const int start = startTick(*thrown, unsigned(row));
    // The frame already starts at this tick or later, so there is nothing to split.
    if (start >= at)
        return;
    // The time and position are read before the edits below, which change both.
    const int time = current->delay();
    const bool last = row + 1 == int(thrown->frameCount());
    KV::Animations* list = provider.items[0].animations;
    list->beginChange();
    current->setDelay(at - start);
    thrown->insertFrame(unsigned(row + 1), last ? -1 : start + time - at);
    list->endChange();
    showElement();
}

// Removes the thrown frame and gives its time to the one before, so that later frames keep their
// start: 6 and 14 become 20. If it lasted for ever, the one before now does. The first frame can't
// be removed, having none before it.
void ThrowDlg::on_delFrame_clicked()
{
    TwoPlayerSpriteProvider& provider = m_view->provider();
    MAnimation* thrown = provider.items[1].animation;
    MFrame* current = provider.items[1].frame;
    const int row = thrown && current ? thrown->indexOfFrame(current) : -1;
    if (row < 1)
        return;
    KV::FrameCode* previous = thrown->frameAt(unsigned(row - 1));
    const int time = current->delay();
    KV::Animations* list = provider.items[0].animations;
    list->beginChange();
    previous->setDelay(time < 0 ? -1 : previous->delay() + time);
    current->remove(true);
    list->endChange();
    // The provider must not keep the removed frame; showElement sets the new one, but returns
    // early when there are no elements.
    provider.items[1].frame = nullptr;
    showElement();
}
