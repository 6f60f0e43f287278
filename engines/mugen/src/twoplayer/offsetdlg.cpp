/*
 * Sets a frame of each of two players on one view and converts between the places of their axes
 * and the offset in the fields. Each axis is kept in its own player's units, while the view works
 * in pixels; ratio(0) and ratio(1) convert between them. Typing an offset goes through
 * moveToOffset, which places player 2's cross and then calls offsetChanged; dragging a cross
 * arrives there directly. offsetChanged stores the axis and rewrites the fields with m_live off,
 * so that they don't start another move.
 */
#include "offsetdlg.h"
#include "ui_offsetdlg.h"

#include "twoplayer/twoplayerlists.h"

#include "kv/core/interface.h"

// The view has to exist before the lists are filled, since their slots work on its provider. The
// axes start at -50 and, measured in player 1's units, +50, which gives the 100 that xoff is set
// to.
OffsetDlg::OffsetDlg(KV::Interface* interface)
    : QDialog(interface->mainWindow()), m_ui(new Ui_OffsetDlg), m_interface(interface)
{
    m_ui->setupUi(this);
    // From the view origin with the zoom, draggable both ways.
    m_view.reset(new TwoPlayerView(this, m_ui->mainLayout, 13));
    connect(&m_view->renderer(), &KV::GraphicsRenderer::itemMoved, this, &OffsetDlg::offsetChanged);
    // A live xoff would run moveToOffset here, before m_p1 has its starting place.
    m_live = false;
    m_ui->xoff->setValue(100);
    m_ui->yoff->setValue(0);
    m_live = true;
    TwoPlayerSpriteProvider& provider = m_view->provider();
    provider.items[0].setProject(interface->currentProject(), m_view->resolution());
    m_p1 = QPointF(-50, 0);
    TwoPlayerLists::addAnimations(*m_ui->anim1, provider.items[0].animations);
    TwoPlayerLists::addProjects(*m_ui->projs, *interface);
    m_ui->projs->setCurrentIndex(interface->projectIndex(provider.items[0].project));
    m_ui->fliph->setChecked(true);
    m_p2 = QPointF(50 * double(m_view->ratio(0)) / double(m_view->ratio(1)), 0);
    // The list signals just when its entry changes. Muting the slot and then calling it by hand
    // makes it run once, whatever entry the list had.
    m_live = false;
    m_ui->res->setCurrentIndex(1);
    m_live = true;
    on_res_currentIndexChanged(1);
    setWindowIcon(interface->icon(QStringLiteral("st_offset")));
}

OffsetDlg::~OffsetDlg() = default;

// The position is in view pixels. With ratios 2 and 1, m_p1 at -50 and player 2 dropped at pixel
// 100, m_p2 becomes 100 and the x offset 1 * 100 / 2 + 50 = 100. Other item types are ignored.
void OffsetDlg::offsetChanged(KV::GraphicsRenderer::ItemType type, int, QPoint position)
{
    const double ratio0 = m_view->ratio(0);
    const double ratio1 = m_view->ratio(1);
    if (type == KV::GraphicsRenderer::SecondaryCrossItem)
        m_p2 = QPointF(position) / ratio1;
    else if (type == KV::GraphicsRenderer::MainCrossItem)
        m_p1 = QPointF(position) / ratio0;
    else
        return;
    // A plain flag, not a count: it is on again after this method, even for a caller that had
    // switched it off.
    m_live = false;
    m_ui->xoff->setValue(ratio1 * m_p2.x() / ratio0 - m_p1.x());
    m_ui->yoff->setValue(ratio1 * m_p2.y() / ratio0 - m_p1.y());
    m_live = true;
}

void OffsetDlg::moveToOffset(QPointF offset)
{
    const QPointF pixels = double(m_view->ratio(0)) * (m_p1 + offset);
    m_p2 = pixels / double(m_view->ratio(1));
    m_view->placeCross(KV::GraphicsRenderer::SecondaryCrossItem, pixels);
    // The cross is read back in whole pixels, so a typed value can snap. With ratio(0) 2 and m_p1
    // at -50, an offset of 10.3 asks for pixel -79.4, is rounded to -79 and shows as 10.5.
    offsetChanged(KV::GraphicsRenderer::SecondaryCrossItem, 0,
                  m_view->renderer().itemPosition(KV::GraphicsRenderer::SecondaryCrossItem, 0).toPoint());
}

void OffsetDlg::on_xoff_valueChanged(double x)
{
    if (m_live)
        moveToOffset(QPointF(x, m_ui->yoff->value()));
}

void OffsetDlg::on_yoff_valueChanged(double y)
{
    if (m_live)
        moveToOffset(QPointF(m_ui->xoff->value(), y));
}

void OffsetDlg::on_res_currentIndexChanged(int index)
{
    if (!m_live)
        return;
    m_view->setResolution(index, m_interface);
    // The ratios are read after setResolution, so that the unchanged axis positions give pixels of
    // the new resolution.
    const QPointF p1 = m_p1 * double(m_view->ratio(0));
    const QPointF p2 = m_p2 * double(m_view->ratio(1));
    m_view->placeCross(KV::GraphicsRenderer::MainCrossItem, p1);
    offsetChanged(KV::GraphicsRenderer::MainCrossItem, 0,
                  m_view->renderer().itemPosition(KV::GraphicsRenderer::MainCrossItem, 0).toPoint());
    m_view->placeCross(KV::GraphicsRenderer::SecondaryCrossItem, p2);
    offsetChanged(KV::GraphicsRenderer::SecondaryCrossItem, 0,
                  m_view->renderer().itemPosition(KV::GraphicsRenderer::SecondaryCrossItem, 0).toPoint());
    m_view->fitDialog(this, 80, false);
    showPlayer1();
    showPlayer2();
}

void OffsetDlg::showPlayer1()
{
    m_view->provider().setFrame(0, m_ui->frame1->currentIndex(), false, false, 0);
    m_view->repaint();
}

void OffsetDlg::showPlayer2()
{
    m_view->provider().setFrame(1, m_ui->frame2->currentIndex(), m_ui->fliph->isChecked(), m_ui->flipv->isChecked(), 1);
    m_view->repaint();
}

void OffsetDlg::selectAnimation(unsigned int player, int index, QComboBox& frames)
{
    TwoPlayerSpriteProvider& provider = m_view->provider();
    // Comes first, because the frame list is filled from the animation that this call selects.
    provider.setAnimation(player, unsigned(index));
    TwoPlayerLists::fillFrames(frames, provider.items[player].animation);
}

void OffsetDlg::on_anim1_currentIndexChanged(int index)
{
    selectAnimation(0, index, *m_ui->frame1);
}

void OffsetDlg::on_frame1_currentIndexChanged(int)
{
    showPlayer1();
}

void OffsetDlg::on_projs_currentIndexChanged(int index)
{
    KV::Project* project = m_interface->projectAt(unsigned(index));
    if (!project)
        return;
    TwoPlayerSpriteProvider& provider = m_view->provider();
    provider.items[1].setProject(project, m_view->resolution());
    m_ui->anim2->clear();
    TwoPlayerLists::addAnimations(*m_ui->anim2, provider.items[1].animations);
}

void OffsetDlg::on_anim2_currentIndexChanged(int index)
{
    selectAnimation(1, index, *m_ui->frame2);
}

void OffsetDlg::on_frame2_currentIndexChanged(int)
{
    showPlayer2();
}

void OffsetDlg::on_fliph_toggled(bool)
{
    showPlayer2();
}

void OffsetDlg::on_flipv_toggled(bool)
{
    showPlayer2();
}
