/*
 * Applies one offset, resize or scale to all frames of the selected animations. The Apply slot
 * reads the mode and the two values from the form, walks rows and frames, and calls align() for
 * each frame, which changes either the axis or the boxes through alignedBox(). The other slots
 * only close the dialog or change the selection.
 */
#include "animalign.h"

#include "ui_animalign.h"

#include "kv/code/animationcode.h"
#include "kv/code/animations.h"
#include "kv/code/contactboxescode.h"
#include "kv/code/framecode.h"
#include "kv/core/interface.h"
#include "kv/widgets/listselection.h"

namespace {

// QRect's right and bottom are the last pixels inside, so width is right - left + 1. ResizeTopLeft
// subtracts, so positive values enlarge the box there too. When scaling, x and y are percentages:
// left 10 and right 19 at 150 give left 15, width 15 and right 29. Integer division cuts towards
// zero.
QRect alignedBox(const QRect& box, AnimAlign::Operation operation, int x, int y)
{
    const int x1 = box.left();
    const int y1 = box.top();
    const int x2 = box.right();
    const int y2 = box.bottom();
    switch (operation) {
    case AnimAlign::OffsetBoxes:
        return QRect(QPoint(x1 + x, y1 + y), QPoint(x2 + x, y2 + y));
    case AnimAlign::ResizeTopLeft:
        return QRect(QPoint(x1 - x, y1 - y), QPoint(x2, y2));
    case AnimAlign::ResizeBottomRight:
        return QRect(QPoint(x1, y1), QPoint(x2 + x, y2 + y));
    default: {
        const int left = (x * x1) / 100;
        const int top = (y * y1) / 100;
        const int width = (x * (x2 - x1 + 1)) / 100;
        const int height = (y * (y2 - y1 + 1)) / 100;
        return QRect(QPoint(left, top), QPoint(left + width - 1, top + height - 1));
    }
    }
}

} // namespace

AnimAlign::AnimAlign(QWidget* parent, KV::Animations* animations, int current)
    : QDialog(parent), ui(new Ui_AnimAlign), m_animations(animations)
{
    // The generated setup connects the on_<object>_<signal> slots by name, so a renamed button
    // loses its slot without a compile error.
    ui->setupUi(this);
    adjustSize();
    ui->list->setModel(animations);
    KV::preselectRow(ui->list, current);
    if (KV::Interface* iface = KV::Interface::instance())
        setWindowIcon(iface->icon(QStringLiteral("anim_frame_align")));
}

AnimAlign::~AnimAlign()
{
    delete ui;
}

void AnimAlign::on_pushButton_clicked()
{
    if (!m_animations)
        return;
    // One bracket around all rows makes the whole run a single change, so each path from here must
    // reach endChange().
    m_animations->beginChange();
    const QModelIndexList rows = KV::selectedRows(ui->list);
    // The entries of the mode box must stay in the order of the Operation enum, since the index is
    // cast directly.
    const auto operation = Operation(ui->mode->currentIndex());
    const int x = ui->xVal->value();
    const int y = ui->yVal->value();
    for (const QModelIndex& row : rows) {
        KV::AnimationCode* animation = m_animations->at(unsigned(row.row()));
        for (unsigned f = 0; animation && f < animation->frameCount(); ++f)
            align(animation->frameAt(f), operation, x, y);
    }
    m_animations->endChange();
}

void AnimAlign::align(KV::FrameCode* frame, Operation operation, int x, int y) const
{
    if (operation == OffsetAxis) {
        frame->setOffset(frame->offset() + QPoint(x, y));
        return;
    }
    // Either list may be null for a frame, and the loop condition then skips it.
    for (KV::ContactBoxesCode* list : {frame->attackBoxes(), frame->collisionBoxes()}) {
        for (unsigned i = 0; list && i < list->count(); ++i) {
            KV::ContactBoxCode* box = list->at(i);
            box->setRect(alignedBox(box->rect(), operation, x, y));
        }
    }
}

void AnimAlign::on_pushButton_2_clicked()
{
    reject();
}

void AnimAlign::on_pushButton_4_clicked()
{
    KV::clearRows(ui->list);
}

void AnimAlign::on_pushButton_3_clicked()
{
    // Toggle inverts the selection, row by row.
    KV::selectAllRows(ui->list, QItemSelectionModel::Toggle);
}

void AnimAlign::on_pushButton_5_clicked()
{
    KV::selectAllRows(ui->list, QItemSelectionModel::Select);
}
