/*
 * Turns sprite images into pixmaps and keeps them between frames. keyOf() describes what is drawn,
 * pixmaps() finds or converts the entry and stamps it with the current frame number, and
 * endFrame() uses those stamps to drop old entries before it advances the number. Entries are
 * handed out as shared pointers, so a record that still holds one keeps its pixmaps alive after
 * the cache has dropped them. Conversion to a particular form waits until form() is asked for it.
 */
#include "mspritepixmaps.h"

#include "engine/platform/qtrenderer.h"
#include "media/mpalette.h"
#include "media/msprite.h"

#include "kv/cache/crc.h"
#include "kv/core/rgba.h"
#include "kv/media/palette.h"
#include "kv/media/sprite.h"

#include <QHashFunctions>

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

namespace {

// The least the cache keeps room for besides what a frame draws.
constexpr qint64 MinimumBudget = qint64(64) << 20;

// The stored item's identity hash, computed here only for sprites outside an archive.
quint32 imageCrcOf(const KV::Sprite* sprite)
{
    // A stored CRC of 0 counts as not known. The fallback fetches the image and hashes its pixels
    // each time a key is built, so it costs far more than the stored value.
    const auto* own = dynamic_cast<const MSprite*>(sprite);
    if (own && own->data() && own->data()->item() && own->data()->item()->crc() != 0)
        return own->data()->item()->crc();
    const QImage image = sprite->image();
    return CRC32(image.constBits(), int(image.bytesPerLine() * image.height()));
}

quint32 paletteCrcOf(const KV::Palette* palette)
{
    if (!palette)
        return 0;
    const auto* own = dynamic_cast<const MPalette*>(palette);
    if (own && own->data() && own->data()->item() && own->data()->item()->crc() != 0)
        return own->data()->item()->crc();
    KV::RGBA table[256];
    // When the palette yields no colours, a fixed table is hashed instead, so the CRC stays the
    // same from call to call.
    if (!palette->colors(table))
        std::fill(std::begin(table), std::end(table), KV::RGBA(0, 0, 0, 255));
    return CRC32(table, int(sizeof(table)));
}

qint64 bytesOf(const QPixmap& pixmap)
{
    // Widening the first factor makes the whole product 64-bit. A null pixmap counts as 0 bytes.
    return qint64(pixmap.width()) * pixmap.height() * pixmap.depth() / 8;
}

} // namespace

bool MSpritePixmaps::Warp::isNeutral() const
{
    // The pivot is left out because it has no effect while the other values are neutral; keyOf()
    // relies on this to give such warps one shared key.
    return topScale == 1.0f && bottomScale == 1.0f && topOffset == 0.0f && bottomOffset == 0.0f && scale == 1.0f;
}

bool MSpritePixmaps::Warp::operator==(const Warp& other) const
{
    return topScale == other.topScale && bottomScale == other.bottomScale && topOffset == other.topOffset
           && bottomOffset == other.bottomOffset && scale == other.scale && pivot == other.pivot;
}

bool MSpritePixmaps::Key::operator==(const Key& other) const
{
    return sprite == other.sprite && palette == other.palette && info.width == other.info.width
           && info.height == other.info.height && info.format == other.info.format && imageCrc == other.imageCrc
           && paletteCrc == other.paletteCrc && warp == other.warp;
}

uint qHash(const MSpritePixmaps::Key& key, uint seed)
{
    // Leaves out the format and some warp fields that operator== compares. Equal keys still hash
    // alike, as QHash requires; keys differing only in those fields merely collide.
    QtPrivate::QHashCombine combine;
    uint hash = combine(seed, key.sprite);
    hash = combine(hash, key.palette);
    hash = combine(hash, key.imageCrc);
    hash = combine(hash, key.paletteCrc);
    hash = combine(hash, (uint(key.info.width) << 16) | key.info.height);
    hash = combine(hash, key.warp.topOffset);
    return combine(hash, key.warp.bottomOffset);
}

MSpritePixmaps::Key MSpritePixmaps::keyOf(const KV::Sprite* sprite, KV::Palette* palette, const Warp& warp)
{
    Key key;
    key.sprite = sprite;
    key.palette = palette;
    key.info = sprite->imageInformation();
    key.imageCrc = imageCrcOf(sprite);
    key.paletteCrc = paletteCrcOf(palette);
    // A warp that changes nothing is the image as it is, whatever its pivot.
    if (!warp.isNeutral())
        key.warp = warp;
    return key;
}

// Whether the image was null is recorded here because form() may empty m_image later. m_image is
// declared before m_null, so it is already set when m_null reads it.
MSpritePixmaps::Pixmaps::Pixmaps(QImage image, bool trueColour)
    : m_image(std::move(image)), m_trueColour(trueColour), m_null(m_image.isNull())
{
}

const QPixmap& MSpritePixmaps::Pixmaps::form(Form form) const
{
    // A true-colour image has no alpha channel to apply, so both requests share one pixmap.
    if (m_trueColour && form == Transparent)
        form = Opaque;
    if (!m_made[form]) {
        m_made[form] = true;
        // Gives up the source image, since no other form of a true-colour image is made from it.
        // Paletted images keep theirs for the forms not yet asked for.
        if (form == Opaque && m_trueColour)
            m_forms[form] = QPixmap::fromImage(std::exchange(m_image, QImage()).convertToFormat(QImage::Format_RGB32));
        else if (form == Opaque)
            m_forms[form] = QPixmap::fromImage(m_image.convertToFormat(QImage::Format_RGB32));
        else if (form == Transparent)
            m_forms[form] = QPixmap::fromImage(m_image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
        else if (!m_trueColour)
            m_forms[form] = QPixmap::fromImage(m_image.convertToFormat(QImage::Format_Alpha8));
    }
    return m_forms[form];
}

qint64 MSpritePixmaps::Pixmaps::bytes() const
{
    // The sum changes as forms are made, so endFrame() adds it up afresh instead of keeping a
    // running total.
    qint64 total = m_image.sizeInBytes();
    for (const QPixmap& pixmap : m_forms)
        total += bytesOf(pixmap);
    return total;
}

std::shared_ptr<const MSpritePixmaps::Pixmaps> MSpritePixmaps::pixmaps(const Key& key)
{
    auto found = m_entries.find(key);
    if (found == m_entries.end())
        found = m_entries.insert(key, Entry{convert(key), 0});
    found->drawn = m_frame;
    return found->pixmaps;
}

qint64 MSpritePixmaps::bytes() const
{
    qint64 total = 0;
    for (const Entry& entry : m_entries)
        total += entry.pixmaps->bytes();
    return total;
}

void MSpritePixmaps::endFrame()
{
    qint64 drawnBytes = 0;
    std::vector<QHash<Key, Entry>::iterator> idle;
    for (auto entry = m_entries.begin(); entry != m_entries.end(); ++entry) {
        // Entries drawn in this frame never become candidates for removal.
        if (entry->drawn == m_frame)
            drawnBytes += entry->pixmaps->bytes();
        else
            idle.push_back(entry);
    }
    // Twice the frame's need, but at least the minimum: a frame drawing 50 MiB allows 100 MiB, one
    // drawing 10 MiB allows 64 MiB.
    const qint64 budget = std::max(MinimumBudget, 2 * drawnBytes);
    qint64 held = bytes();
    std::sort(idle.begin(), idle.end(), [](auto a, auto b) { return a->drawn < b->drawn; });
    // Starts with the entry unused for longest and stops once the rest fits. The gathered
    // iterators stay in use across the erasures, so nothing may be inserted into the hash here.
    for (auto it = idle.begin(); it != idle.end() && held > budget; ++it) {
        held -= (*it)->pixmaps->bytes();
        m_entries.erase(*it);
    }
    ++m_frame;
}

std::shared_ptr<const MSpritePixmaps::Pixmaps> MSpritePixmaps::convert(const Key& key)
{
    const auto* own = dynamic_cast<const MSprite*>(key.sprite);
    // The plug-in's own sprites are fetched without a palette; the colours to draw with are set
    // after the warp.
    QImage image = own ? own->image(MSprite::NoPalette) : key.sprite->image();
    if (!key.warp.isNeutral())
        Engine::QtRenderer::parallax(image, key.warp.topScale, key.warp.bottomScale, key.warp.topOffset,
                                     key.warp.bottomOffset, key.warp.scale, key.warp.pivot);
    if (key.palette)
        image.setColorTable(key.palette->colorTable());
    const bool trueColour = key.info.format == QImage::Format_RGB32 || key.info.format == QImage::Format_RGB888;
    return std::make_shared<const Pixmaps>(std::move(image), trueColour);
}
