/*
 * Shows two characters in a dialog at a selectable resolution. The constructor links widget,
 * renderer and provider; setResolution() then sets the size that fitDialog() works from and the
 * ratios the provider uses when it next places a sprite. The origin is static state of the
 * renderers, so it is saved on construction and put back on destruction.
 */
#include "twoplayerview.h"

#include "kv/core/interface.h"

#include <QBoxLayout>
#include <QDialog>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace {

struct Resolution
{
    QSize size;
    QPoint origin;
};

// The row order is the index order callers use. Each origin lies at half the width and roughly 71
// percent of the height.
const Resolution resolutions[] = {
    {{320, 240}, {160, 170}},  {{640, 480}, {320, 340}},   {{800, 600}, {400, 425}},
    {{1024, 768}, {512, 545}}, {{1280, 720}, {640, 510}}, {{1920, 1080}, {960, 770}},
};

const Resolution& resolutionAt(int index)
{
    // Row 0 doubles as the fallback, so -1 from a combo without a selection is as valid as an
    // index past the end.
    return index > 0 && index < int(sizeof(resolutions) / sizeof(resolutions[0])) ? resolutions[index]
                                                                                    : resolutions[0];
}

// Half away from zero.
int roundAway(double value)
{
    return int(std::round(value));
}

} // namespace

TwoPlayerView::TwoPlayerView(QDialog* dialog, QBoxLayout* layout, unsigned char mainMode)
    : m_widget(new KV::RenderWidget(dialog)), m_savedOrigin(KV::GraphicsRenderer::origin())
{
    m_widget->setRenderer(&m_renderer);
    m_widget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->insertWidget(0, m_widget);
    m_renderer.zoomActual();
    m_renderer.setSprites(&m_provider);
    m_renderer.setVisibility(true, true, false, false, false, true, false);
    m_renderer.setItemPositionMode(KV::GraphicsRenderer::MainCrossItem, mainMode, 0, 0);
    // From the view origin with the zoom, draggable both ways.
    m_renderer.setItemPositionMode(KV::GraphicsRenderer::SecondaryCrossItem, 13, 0, 0);
}

TwoPlayerView::~TwoPlayerView()
{
    KV::GraphicsRenderer::setOrigin(m_savedOrigin);
    // The pointer clears itself if the dialog has already destroyed its child, and the delete then
    // does nothing.
    delete m_widget;
}

QSize TwoPlayerView::resolution(int index)
{
    return resolutionAt(index).size;
}

QPoint TwoPlayerView::origin(int index)
{
    return resolutionAt(index).origin;
}

void TwoPlayerView::setResolution(int index, KV::Interface* interface)
{
    m_resolution = resolution(index);
    KV::GraphicsRenderer::setOrigin(origin(index));
    // An item without a project still has local width -1 and gets a meaningless negative ratio
    // here; setProject() replaces it. Sprites already placed keep their old scale until setFrame()
    // runs again.
    for (auto& item : m_provider.items)
        item.ratio = float(m_resolution.width()) / float(item.localSize.width());
    // For other background types the background set earlier stays untouched.
    if (interface->option(QStringLiteral("background_type"), 0).toInt() != 1)
        return;
    const QPoint offset(interface->option(QStringLiteral("background_x"), 0).toInt(),
                        interface->option(QStringLiteral("background_y"), 0).toInt());
    KV::GraphicsRenderer::setBackground(interface->color(QStringLiteral("back_start")),
                                        interface->color(QStringLiteral("back_end")),
                                        KV::GraphicsRenderer::ResolutionBackground, offset,
                                        interface->option(QStringLiteral("background_file"), QString()).toString(),
                                        m_resolution);
}

void TwoPlayerView::fitDialog(QDialog* dialog, int extraHeight, bool centre) const
{
    QScreen* screen = dialog->screen() ? dialog->screen() : QGuiApplication::primaryScreen();
    const QRect desktop = screen ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);
    // The margins keep the dialog smaller than the desktop. On 1920x1080 with an extra height of
    // 200, the largest resolution gives min(1920, 1870) = 1870 by min(1280, 930) = 930.
    const QSize size(std::min(m_resolution.width(), desktop.width() - 50),
                     std::min(m_resolution.height() + extraHeight, desktop.height() - 150));
    dialog->resize(size);
    // The size is read back from the dialog because its minimum size can make it larger than
    // requested. Adding the desktop's corner keeps it on its own screen when that one does not
    // start at 0, 0.
    if (centre)
        dialog->move(desktop.x() + (desktop.width() - dialog->width()) / 2,
                     desktop.y() + (desktop.height() - dialog->height()) / 2);
}

void TwoPlayerView::placeCross(KV::GraphicsRenderer::ItemType cross, QPointF position)
{
    // Rounding is symmetric about zero: 10.5 goes to 11 and -10.5 to -11.
    m_renderer.setItemPosition(cross, QPointF(roundAway(position.x()), roundAway(position.y())), 0, true);
}

void TwoPlayerView::repaint()
{
    m_renderer.update();
}
