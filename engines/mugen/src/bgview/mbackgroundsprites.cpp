/*
 * Supplies the renderer with one sprite info per element of a background definition, matched by
 * index. update copies the playback records into the infos. Once the infos' screen fields are
 * filled, updateParallax lends those fields to the records, lets the definition rewrite them and
 * copies the outcome back, so it has to come after both.
 */
#include "mbackgroundsprites.h"

#include "background/mbackground.h"
#include "background/mbackgrounddef.h"

#include <algorithm>
#include <cmath>

namespace {

// What the parallax step rewrites.
void takeWarp(const MBackgroundDrawRecord& r, MGraphicsRenderer::SpriteInfo& info)
{
    // Kept apart from take because updateParallax copies these fields a second time, after the
    // parallax step.
    info.parallaxScale = r.parallaxScale;
    info.parallaxPivot = r.parallaxPivot;
    info.shear = r.shear;
    info.parallaxTopScale = r.parallaxTopScale;
    info.parallaxBottomScale = r.parallaxBottomScale;
    info.parallaxTopOffset = r.parallaxTopOffset;
    info.parallaxBottomOffset = r.parallaxBottomOffset;
    // The paint scale is the renderer's outer scale, applied before the shear.
    info.elementScale = r.paintScale;
    info.tiling = r.tiling;
}

void take(const MBackgroundDrawRecord& r, MGraphicsRenderer::SpriteInfo& info)
{
    info.flipFlags = r.flipFlags;
    info.modeByte = r.modeByte;
    info.parentIndex = 0;
    info.position = r.position;
    info.offset = r.offset;
    info.size = r.size;
    info.scale = r.scale;
    info.angle = r.angle;
    info.sprite = r.sprite;
    info.blendMode = r.blendMode;
    info.sourceAlpha = r.sourceAlpha;
    info.destinationAlpha = r.destinationAlpha;
    info.layer = r.layer;
    info.transparent = r.transparent;
    takeWarp(r, info);
    info.tileSpacing = QSizeF(r.tileSpacing.x(), r.tileSpacing.y());
    info.window = r.window;
}

} // namespace

void MBackgroundSprites::setDefinition(MBackgroundDef* definition)
{
    // Only the pointer is kept, so the definition must outlive its use here; null empties the
    // list.
    m_definition = definition;
    update();
}

void MBackgroundSprites::update()
{
    if (!m_definition) {
        m_infos.clear();
        return;
    }
    const QList<MBackground*>& elements = m_definition->elements();
    // Infos that stay keep the fields take does not write, such as screenPosition.
    m_infos.resize(size_t(elements.size()));
    for (int i = 0; i < elements.size(); ++i)
        take(elements.at(i)->playback.record, m_infos[size_t(i)]);
}

void MBackgroundSprites::updateParallax(QPointF zoom, double screenPixels, double originX)
{
    if (!m_definition)
        return;
    const QList<MBackground*>& elements = m_definition->elements();
    // The element list may have changed length since the last update; only indexes present in both
    // are touched.
    const int n = std::min(elements.size(), int(m_infos.size()));
    for (int i = 0; i < n; ++i) {
        MBackgroundDrawRecord& r = elements.at(i)->playback.record;
        const MGraphicsRenderer::SpriteInfo& info = m_infos[size_t(i)];
        r.screenX = info.screenPosition.x();
        r.screenScale = info.screenScale;
        r.axis = info.viewOffset;
    }
    // Works on the whole definition at once, so every record needs its screen fields before this
    // call, hence two loops.
    m_definition->updateParallax(screenPixels, originX);
    for (int i = 0; i < n; ++i) {
        const MBackgroundDrawRecord& r = elements.at(i)->playback.record;
        MGraphicsRenderer::SpriteInfo& info = m_infos[size_t(i)];
        info.screenPosition.setX(r.screenX);
        info.screenScale = r.screenScale;
        info.viewOffset = r.axis;
        // The axis is in unzoomed pixels: (10, 5) at zoom 2 gives (20, 10).
        info.screenOffset = QPointF(r.axis.x() * zoom.x(), r.axis.y() * zoom.y());
        // A negative scale must not give a negative size: width 100 at screen scale -2 and paint
        // scale 0.5 gives 100.
        info.screenSize = QSizeF(std::abs(r.size.width() * r.screenScale.x() * r.paintScale.x()),
                                 std::abs(r.size.height() * r.screenScale.y() * r.paintScale.y()));
        takeWarp(r, info);
    }
}

unsigned MBackgroundSprites::count() const
{
    return unsigned(m_infos.size());
}

KV::SpriteProvider::Info& MBackgroundSprites::get(unsigned int index)
{
    // The index is not checked and must be below count().
    return m_infos[index];
}

const KV::SpriteProvider::Info& MBackgroundSprites::get(unsigned int index) const
{
    return m_infos[index];
}
