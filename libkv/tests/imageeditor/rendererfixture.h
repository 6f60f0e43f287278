/*
 * Sets up a renderer with a small canvas and one active layer, so that tests can think in canvas
 * pixels while going through the renderer's own mouse entry points. The helpers build on one
 * another: click() and drag() send their events in order at the widget points at() gives, and
 * pixel() and count() read the result straight from the layer's image.
 */
#pragma once

#include "imageeditor/indexedimage.h"
#include "imageeditor/tablepalette.h"

#include "kv/imageeditor/imagelayer.h"
#include "kv/imageeditor/imagerenderer.h"

#include <gtest/gtest.h>

#include <memory>

// A 50-by-50 indexed canvas alone in the zoomed view of a 400-by-300 view at zoom 1, so
// widget point = canvas point + (175, 125). The renderer goes with its palette.
struct RendererFixture : testing::Test
{
    RendererFixture() : palette(std::make_unique<TablePalette>()), renderer(new KV::ImageRenderer(palette.get()))
    {
        // The visible views are chosen before the size, because sizeChanged() centres the canvas
        // within a view: at (200, 150) here, hence 200 - 25 = 175 and 150 - 25 = 125 in at().
        renderer->setVisibility(false, true);
        renderer->sizeChanged(400, 300);
        canvas().setFormat(KV::ImageCanvas::Indexed, false);
        canvas().setSize(QSize(50, 50), QPoint(), false);
        canvas().setZoomLevel(1);
        // The null image still gives a layer of 50 by 50 zeros, which tests count as 2500.
        layer = canvas().newRasterLayer(QImage(), 0);
        renderer->setActiveLayer(layer);
    }

    KV::ImageCanvas& canvas() { return renderer->canvas(); }
    static QPoint at(int x, int y) { return QPoint(x + 175, y + 125); }
    uchar pixel(int x, int y) const { return layer->image.constScanLine(y)[x]; }

    void use(KV::ImageTool::Type type) { renderer->setCurrentTool(type); }
    void press(QPoint p, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        renderer->mousePressed(p, button, mods);
    }
    void move(QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier) { renderer->mouseMoved(p, mods); }
    void release(QPoint p, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        renderer->mouseReleased(p, button, mods);
    }
    void click(QPoint p, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        press(p, button, mods);
        release(p, button, mods);
    }
    // One move goes straight to the end point, so a stroke without gaps depends on the tool
    // joining the two. The move carries no button; the renderer has to know it from the press.
    void drag(QPoint from, QPoint to, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        press(from, button, mods);
        move(to, mods);
        release(to, button, mods);
    }
    int count(uchar value) const
    {
        int n = 0;
        for (int y = 0; y < layer->image.height(); ++y)
            for (int x = 0; x < layer->image.width(); ++x)
                n += pixel(x, y) == value;
        return n;
    }

    std::unique_ptr<TablePalette> palette;
    KV::ImageRenderer* renderer;
    KV::ImageLayer* layer;
};
