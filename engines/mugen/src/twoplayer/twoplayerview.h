#pragma once

#include "mugenglobal.h"

#include "graphics/mgraphicsrenderer.h"
#include "twoplayer/twoplayerspriteprovider.h"

#include "kv/render/renderwidget.h"

#include <QPoint>
#include <QPointer>
#include <QSize>

#include <memory>

class QBoxLayout;
class QDialog;

namespace KV {
class Interface;
} // namespace KV

// The view of the two-character tools: a renderer over a two-player provider in a render
// widget at the top of a dialog's layout, at one of six resolutions. The view origin is
// shared by every graphics renderer; the one found at construction comes back with the
// destruction.
class TwoPlayerView
{
public:
    // The crosses shown, the main one in `mainMode`, the secondary one draggable.
    TwoPlayerView(QDialog* dialog, QBoxLayout* layout, unsigned char mainMode);
    ~TwoPlayerView();
    TwoPlayerView(const TwoPlayerView&) = delete;
    TwoPlayerView& operator=(const TwoPlayerView&) = delete;

    // The resolutions of the resolution lists: index 0 (and any unknown one) 320x240.
    static QSize resolution(int index);
    static QPoint origin(int index);

    // Sets the resolution, the shared origin and both view ratios; with the option
    // "background_type" at 1 the background too.
    void setResolution(int index, KV::Interface* interface);
    QSize resolution() const { return m_resolution; }
    // The dialog within the screen's available area: the resolution's width, its height plus
    // `extraHeight`; centred on the screen when asked.
    void fitDialog(QDialog* dialog, int extraHeight, bool centre) const;
    // Puts the cross at the position rounded half away from zero; repaints.
    void placeCross(KV::GraphicsRenderer::ItemType cross, QPointF position);
    void repaint();

    MGraphicsRenderer& renderer() { return m_renderer; }
    TwoPlayerSpriteProvider& provider() { return m_provider; }
    KV::RenderWidget* widget() const { return m_widget; }
    float ratio(unsigned int player) const { return m_provider.items[player].ratio; }

private:
    MGraphicsRenderer m_renderer;
    TwoPlayerSpriteProvider m_provider;
    // A child of the dialog; deleted first, while the renderer it shows still exists.
    QPointer<KV::RenderWidget> m_widget;
    QSize m_resolution{640, 480};
    QPoint m_savedOrigin;
};
