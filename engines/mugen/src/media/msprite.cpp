/*
 * Keeps one sprite's pixels, texture and properties, and turns edits into undo commands for the
 * owning list. Pixels sit in a counted block over a cache item; other sprites, undo commands and a
 * running save may hold the same block or item, so the code checks the counts before it writes.
 * The long setImage() fits an image to the archive version, sets the palette, then joins an equal
 * block, changes the current one or makes a new one. The texture follows at once, on the thread
 * pool or at its next use.
 */
#include "msprite.h"

#include "parser/groupsteps.h"
#include "media/listundocommand.h"
#include "media/mpalette.h"
#include "media/mpalettes.h"
#include "media/msprites.h"

#include "kv/image/colorquantizer.h"
#include "kv/cache/crc.h"
#include "kv/image/imageprocessing.h"
#include "kv/core/interface.h"
#include "kv/core/rgba.h"
#include "kv/cache/streamcache.h"
#include "kv/media/subitem.h"

#include <QRegularExpression>
#include <QtConcurrent>

#include <cstring>
#include <memory>

namespace {

// Copies the rows with their padding: Qt aligns a row to 4 bytes, so an indexed image 5 pixels
// wide and 3 high gives 8 * 3 = 24 bytes. setImage() compares these bytes with stored ones and
// Data::image() copies them back in one piece, so all three must agree on the layout.
QByteArray imageBytes(const QImage& image)
{
    return QByteArray(reinterpret_cast<const char*>(image.constBits()),
                      int(image.bytesPerLine() * image.height()));
}

// 256 colours of a palette, opaque black where it has none.
void paletteColours(const KV::Palette* palette, KV::RGBA (&colours)[256])
{
    for (KV::RGBA& c : colours)
        c = KV::RGBA(0, 0, 0, 255);
    if (palette)
        palette->colors(colours);
}

} // namespace

MSprite::Data::Data(KV::StreamCache::Item* item, MSprites* owner)
    : Data(item, owner, owner->textureUpload())
{
}

MSprite::Data::Data(KV::StreamCache::Item* item, MSprites* owner, UploadMethod method)
    : KV::StreamCacheData(item), m_owner(owner), m_uploadMethod(method)
{
}

MSprite::Data::~Data()
{
    // The pool's task writes to m_texture through a plain pointer, so it must have ended before
    // the members go. One still queued is cancelled, as nobody will use its texture.
    endUpload(true);
}

void MSprite::Data::endUpload(bool cancel)
{
    if (!m_upload)
        return;
    if (cancel)
        m_upload->cancel();
    // The future stays set afterwards; waiting again on a finished one returns at once.
    m_upload->waitForFinished();
}

void MSprite::Data::deleteThis()
{
    delete this;
}

void MSprite::Data::fromImage(const QImage& image)
{
    // A running upload ends before the pixels change; a texture due at its use is not built
    // from pixels about to go.
    endUpload(false);
    info = KV::ImageInfo{quint16(image.width()), quint16(image.height()), image.format()};
    // A second count on the item means that someone else, such as the snapshot of a running save,
    // still needs the old bytes. This block then moves to a fresh item and the old one stays as it
    // is. A block without an item stores nothing and only updates its texture.
    KV::StreamCache::Item* current = item();
    if (current && current->refCount() > 1)
        current = createItem(current->cache(), QVariant());
    if (current)
        current->setRawData(imageBytes(image), 0, &info, 0);
    updateTexture(image);
}

// Marks the texture as due instead of building it, which would mean decoding the bytes now. A
// caller with prepared texture data passes it to updateTexture() afterwards, as MSprites::load()
// does.
void MSprite::Data::fromData(const QByteArray& bytes, KV::ImageInfo imageInfo, unsigned codec, unsigned crc)
{
    endUpload(false);
    info = imageInfo;
    KV::StreamCache::Item* current = item();
    if (current && current->refCount() > 1)
        current = createItem(current->cache(), QVariant());
    if (current)
        current->setRawData(bytes, codec, &info, crc);
    m_uploadPending = true;
}

// Writes into a shared item on purpose, unlike fromImage(): the pixels do not change, so texture,
// info and checksum stay valid.
void MSprite::Data::keepEncoded(const QByteArray& bytes, unsigned codec)
{
    if (item() && item()->format() != codec)
        item()->setRawData(bytes, codec, &info, item()->crc());
}

void MSprite::Data::updateTexture(const QImage& image)
{
    KV::Texture::ImageData* data = nullptr;
    if (m_uploadMethod != UploadOnUse) {
        data = new KV::Texture::ImageData;
        KV::Texture::dataFromImage(image, *data);
    }
    updateTexture(data);
}

void MSprite::Data::updateTexture(KV::Texture::ImageData* data)
{
    // One upload of this texture at a time: a started one finishes first.
    endUpload(true);
    // Owns data from here on, so that each way out which does not hand it to the pool frees it.
    std::unique_ptr<KV::Texture::ImageData> owned(data);
    switch (m_uploadMethod) {
    case UploadOnPool:
        // Null data leaves the texture and the pending flag as they were, here and in
        // UploadAtOnce; only UploadOnUse acts without data.
        if (owned) {
            KV::Texture* texture = &m_texture;
            // The task holds the texture's address but no count of the block: the block outlives
            // it only because the destructor waits.
            m_upload = QtConcurrent::run(QThreadPool::globalInstance(), [texture, data = owned.release()] {
                texture->fromData(*data);
                delete data;
            });
            // Cleared when the task is queued, not when it is done: waitForTextureReady() waits
            // for the task first and must not build the texture a second time.
            m_uploadPending = false;
        }
        break;
    case UploadOnUse:
        m_texture.reset();
        m_uploadPending = true;
        break;
    case UploadAtOnce:
        if (owned) {
            m_texture.fromData(*owned);
            m_uploadPending = false;
        }
        break;
    }
}

void MSprite::Data::refreshTexture()
{
    // Method 1 needs no pixels now.
    if (m_uploadMethod == UploadOnUse)
        updateTexture(nullptr);
    else
        updateTexture(image());
}

void MSprite::Data::waitForTextureReady()
{
    endUpload(false);
    if (m_uploadPending) {
        // Decodes the pixels in the calling thread. The flag is cleared even if image() gives a
        // null image, so an empty block does not try again at each use.
        m_texture.fromImage(image());
        m_uploadPending = false;
    }
}

// An item alone does not mean pixels: MSprites::insert() starts a sprite with an item that has
// none yet.
bool MSprite::Data::holdsPixels() const
{
    return item() && item()->size() != 0;
}

QImage MSprite::Data::image() const
{
    if (!holdsPixels())
        return QImage();
    // Bytes short of the recorded size are no image of it: nothing of its size is made.
    const QByteArray bytes = item()->data();
    const qint64 size = KV::imageBytes(info);
    if (bytes.size() < size)
        return QImage();
    QImage image(info.width, info.height, info.format);
    if (image.isNull())
        return image;
    std::memcpy(image.bits(), bytes.constData(), size_t(size));
    return image;
}

// Compares size and format before the bytes: indexed images of 4 x 8 and 8 x 4 pixels both take 32
// bytes. Two blocks without items count as equal.
bool MSprite::Data::isEqualTo(const Data* other) const
{
    if (info.format != other->info.format || info.width != other->info.width || info.height != other->info.height)
        return false;
    if (!item() || !other->item())
        return !item() && !other->item();
    return item()->cache()->isEqual(item(), other->item());
}

KV::Texture* MSprite::Data::texture()
{
    waitForTextureReady();
    return &m_texture;
}

MSprite::MSprite(MSprites* owner, const Properties& properties, Data* data)
    : m_owner(owner), m_data(data), m_properties(properties)
{
}

MSprite::~MSprite()
{
    if (m_data)
        m_data->release();
}

QStringList MSprite::propertyNames() const
{
    static const QStringList names = KV::Sprite::propertyNames() << QStringLiteral("SubItem")
                                                                 << QStringLiteral("Offset") << QStringLiteral("Flags");
    return names;
}

QVariant MSprite::property(const QString& name) const
{
    if (name == QLatin1String("Identifier"))
        return QStringLiteral("%1,%2").arg(m_properties.group).arg(m_properties.index);
    if (name == QLatin1String("SubItem"))
        return QVariant::fromValue(KV::SubItem{m_properties.group, m_properties.index});
    if (name == QLatin1String("Offset"))
        return offset();
    if (name == QLatin1String("Flags"))
        return unsigned(m_properties.flags);
    return QVariant();
}

void MSprite::setProperty(const QString& name, const QVariant& value)
{
    if (name == QLatin1String("Identifier")) {
        // Accepts the list's own display text: "5000, 10 - Stand" gives group 5000, index 10 and
        // name Stand, while "5000,10" leaves the name alone. Text that does not match changes
        // nothing.
        static const QRegularExpression pattern(QStringLiteral("(\\d+), ?(\\d+) ?-? ?(.+)?"));
        const QRegularExpressionMatch match = pattern.match(value.toString());
        if (!match.hasMatch())
            return;
        const bool renamed = !match.captured(3).isEmpty();
        if (renamed) {
            m_owner->beginChange();
            setName(match.captured(3));
        }
        setItem(KV::SubItem{match.captured(1).toInt(), match.captured(2).toInt()});
        if (renamed)
            m_owner->endChange();
    } else if (name == QLatin1String("SubItem")) {
        setItem(value.value<KV::SubItem>());
    } else if (name == QLatin1String("Offset")) {
        setOffset(value.toPoint());
    } else if (name == QLatin1String("Flags")) {
        setFlags(quint16(value.toUInt()));
    }
}

// Searches the list, so the cost grows with it. A sprite that is not in the list gives -1 turned
// into the largest unsigned value, for which MSprites::sprite() returns null.
unsigned MSprite::index() const
{
    return unsigned(m_owner->content()->sprites.indexOf(const_cast<MSprite*>(this)));
}

KV::Sprites* MSprite::parent() const
{
    return m_owner;
}

KV::Sprite* MSprite::duplicate() const
{
    const unsigned position = index() + 1;
    // The copy shares the block and its constructor takes over a count, so one is added for it
    // first.
    m_data->addRef();
    auto* copy = new MSprite(m_owner, m_properties, m_data);
    m_owner->pushChange(new SpriteInsert(position, copy, m_owner->content()));
    return m_owner->at(position);
}

void MSprite::crop()
{
    if (isEmpty())
        return;
    QImage cropped = image(AssignedPalette);
    QPoint corner;
    if (!KV::cropImage(cropped, &corner, 0))
        return;
    // Remembered before setImage(), which with ShareInPlace changes the block for all its sprites;
    // they need the same shift of their offset.
    Data* block = m_data;
    m_owner->beginChange();
    setImage(cropped, KV::ShareInPlace);
    // Cutting 4 columns on the left and 6 rows at the top turns an offset of 20,30 into 16,24, so
    // the picture keeps its place relative to the axis.
    setOffset(offset() - corner);
    for (MSprite* other : m_owner->content()->sprites)
        if (other != this && other->m_data == block)
            other->setOffset(other->offset() - corner);
    m_owner->endChange();
}

void MSprite::splitRGB()
{
    if (isEmpty())
        return;
    const unsigned n = index();
    const QImage rgb = image(NoPalette).convertToFormat(QImage::Format_RGB888);
    QImage channel(rgb.size(), QImage::Format_Indexed8);
    // Taken now, because setName() below changes m_properties before the second and third parts
    // are named: Stand becomes Stand R, Stand G and Stand B.
    const QString name = m_properties.name;
    MPalettes* palettes = m_owner->paletteList();
    m_owner->beginChange();
    for (int c = 0; c < 3; ++c) {
        // RGB888 stores three bytes per pixel in the order red, green, blue, so channel c of pixel
        // x is at 3 * x + c. scanLine() detaches from copies, so an image kept from the round
        // before is not overwritten.
        for (int y = 0; y < rgb.height(); ++y)
            for (int x = 0; x < rgb.width(); ++x)
                channel.scanLine(y)[x] = rgb.constScanLine(y)[3 * x + c];
        KV::RGBA ramp[256];
        // Index and brightness are the same number: a red value of 200 is stored as index 200 and
        // shown as 200,0,0.
        for (int i = 0; i < 256; ++i)
            ramp[i] = KV::RGBA(c == 0 ? i : 0, c == 1 ? i : 0, c == 2 ? i : 0, 255);
        MPalette* palette = palettes->insertAt(palettes->count(), ramp, KV::Share, m_properties.group, -1);
        const QString suffix = QStringLiteral(" ") + QLatin1Char("RGB"[c]);
        if (c == 0) {
            setImage(channel, KV::Share);
            setPalette(palette);
            setName(name + suffix);
            continue;
        }
        Properties properties = m_properties;
        properties.palette = nullptr;
        // A sprite 5,3 gets its green part as 5,4 and its blue part as 5,5, at the next two list
        // positions.
        properties.index = m_properties.index + c;
        properties.name = name + suffix;
        MSprite* part = m_owner->insert(n + unsigned(c), properties, QImage(), KV::Share);
        part->setPalette(palette);
        part->setImage(channel, false, Ignore, nullptr, KV::Share);
    }
    m_owner->endChange();
}

MSprite::Data* MSprite::replaceData(Data* data)
{
    Data* old = m_data;
    m_data = data;
    return old;
}

bool MSprite::isEmpty() const
{
    return !m_data || !m_data->holdsPixels();
}

// Compares the blocks themselves: equal pixels held in two blocks do not count as equal.
bool MSprite::isEqualTo(const KV::Sprite* other) const
{
    auto* sprite = dynamic_cast<const MSprite*>(other);
    return sprite && sprite->m_data == m_data;
}

KV::Texture* MSprite::texture() const
{
    return m_data ? m_data->texture() : nullptr;
}

QImage MSprite::image() const
{
    return image(RemappedPalette);
}

QImage MSprite::image(ImagePalette choice) const
{
    QImage result = m_data ? m_data->image() : QImage();
    if (result.isNull() || result.format() != QImage::Format_Indexed8)
        return result;
    if (choice == NoPalette) {
        result.setColorTable(QVector<QRgb>());
        return result;
    }
    auto* palette = static_cast<MPalette*>(m_properties.palette);
    if (choice == RemappedPalette)
        palette = m_owner->paletteList()->remapped(palette);
    if (!palette) {
        result.setColorTable(QVector<QRgb>(256, 0));
        return result;
    }
    KV::RGBA colours[256];
    paletteColours(palette, colours);
    QVector<QRgb> table(256);
    for (int i = 0; i < 256; ++i)
        table[i] = colours[i].toArgb();
    result.setColorTable(table);
    return result;
}

KV::ImageInfo MSprite::imageInformation() const
{
    return m_data ? m_data->info : KV::ImageInfo();
}

bool MSprite::imageIsShared() const
{
    // Undo commands and running saves hold the block too: only other sprites count.
    if (!m_data || m_data->refCount() < 2)
        return false;
    for (const MSprite* other : qAsConst(m_owner->content()->sprites))
        if (other != this && other->m_data == m_data)
            return true;
    return false;
}

void MSprite::setImage(const QImage& image, KV::ShareMode share)
{
    setImage(image, false, Ignore, nullptr, share);
}

bool MSprite::canShareSprite() const
{
    return KV::Interface::askUser(KV::Interface::Question, QObject::tr("Sprite changes"),
                                  QObject::tr("Do you want to use this image in all other instances of this sprite?"),
                                  KV::Interface::Yes | KV::Interface::No, KV::Interface::Yes)
           == KV::Interface::Yes;
}

// The order matters: the pixels get their final format and indices first, then the palette is set,
// and only then are the finished bytes compared and stored. All of it is one batch, so each return
// has to close it.
void MSprite::setImage(const QImage& image, bool reversed, PaletteMode mode, KV::Palette* palette, KV::ShareMode share)
{
    MSprites::Data* content = m_owner->content();
    m_owner->beginChange();
    // A null image empties only this sprite: it gets a block of its own without an item, and
    // sprites that shared the old block keep their pixels.
    if (image.isNull()) {
        m_owner->pushChange(new SpriteSetData(this, new Data(nullptr, m_owner), content));
        m_owner->endChange();
        return;
    }
    QImage work;
    const QImage::Format format = image.format();
    if (m_owner->version() > 0x020000FF || format == QImage::Format_Indexed8) {
        work = format == QImage::Format_Indexed8 || format == QImage::Format_RGB32 || format == QImage::Format_ARGB32
                   ? image
                   : image.convertToFormat(QImage::Format_RGB32);
    } else {
        // Versions before 2.01 hold indexed images only: 256 colours, the transparent one first.
        KV::ColorQuantizer quantizer(256, 8);
        quantizer.processImage(image);
        KV::RGBA table[256];
        for (KV::RGBA& c : table)
            c = KV::RGBA(0, 0, 0, 255);
        quantizer.getColorTable(table);
        // Swapped before the pixels are mapped, so adaptImageToPalette() already works with the
        // final order.
        for (int i = 1; i < 256; ++i)
            if (table[i].alpha == 0) {
                std::swap(table[0], table[i]);
                break;
            }
        work = image;
        KV::adaptImageToPalette(work, table);
    }
    // Index 3 becomes 252. The table is reversed with it, but only after it is filled up to 256
    // entries: a table of 16 reversed at its own length would put colour 3 at 12, not at 252.
    if (reversed && work.format() == QImage::Format_Indexed8) {
        for (int y = 0; y < work.height(); ++y) {
            uchar* line = work.scanLine(y);
            for (int x = 0; x < work.width(); ++x)
                line[x] = uchar(255 - line[x]);
        }
        if (mode != Ignore) {
            QVector<QRgb> table = work.colorTable();
            table.resize(256);
            std::reverse(table.begin(), table.end());
            work.setColorTable(table);
        }
    }
    switch (mode) {
    case Ignore: break;
    // The image's colour table becomes a new palette at the end of the list; entries it lacks stay
    // opaque black and entry 0 turns transparent.
    case OwnPalette:
        if (work.format() == QImage::Format_Indexed8) {
            KV::RGBA table[256];
            for (KV::RGBA& c : table)
                c = KV::RGBA(0, 0, 0, 255);
            const QVector<QRgb> colours = work.colorTable();
            for (int i = 0; i < qMin(256, colours.size()); ++i)
                table[i] = KV::RGBA(colours[i]);
            table[0].alpha = 0;
            MPalettes* palettes = m_owner->paletteList();
            setPalette(palettes->insertAt(palettes->count(), table, KV::Share, m_properties.group, -1));
        } else {
            setPalette(nullptr);
        }
        break;
    // Changes the indices to match the given palette, whereas SwapPalette keeps them and lets the
    // picture take other colours.
    case AdaptImage:
        if (palette) {
            KV::RGBA colours[256];
            paletteColours(palette, colours);
            KV::adaptImageToPalette(work, colours);
        }
        setPalette(palette);
        break;
    case SwapPalette: setPalette(palette); break;
    }

    Data* current = m_data;
    // Share looks for an equal image in the list. AskToShare asks only when the block has another
    // holder: Yes also searches, No clears allowed and leads to a new block below. ShareInPlace
    // and NoShare skip the search.
    bool search = share == KV::Share;
    bool allowed = true;
    if (share == KV::AskToShare) {
        if (current && current->holdsPixels() && current->refCount() >= 2)
            search = allowed = canShareSprite();
        else
            search = true;
    }
    if (search) {
        const QByteArray bytes = imageBytes(work);
        const unsigned crc = CRC32(bytes.constData(), bytes.size());
        for (MSprite* other : qAsConst(content->sprites)) {
            if (other == this || other->isEmpty())
                continue;
            const KV::ImageInfo info = other->m_data->info;
            if (info.width == work.width() && info.height == work.height() && info.format == work.format()
                && content->cache->isEqual(other->m_data->item(), bytes, crc)) {
                // If the equal sprite already uses this block, nothing changes and no command is
                // pushed. Otherwise the count added here is the one the command takes over.
                if (other->m_data != current) {
                    other->m_data->addRef();
                    m_owner->pushChange(new SpriteSetData(this, other->m_data, content));
                }
                m_owner->endChange();
                return;
            }
        }
    }
    // Changes the block itself when it has no other holder, or for all sprites on it unless the
    // caller or the user wants them apart. With three sprites on a block, ShareInPlace changes all
    // three and NoShare only this one.
    if (current && current->holdsPixels() && (current->refCount() < 2 || (share != KV::NoShare && allowed))) {
        // The other sprites on the block change format too: they take this sprite's palette when
        // the pixels become indexed, and lose theirs when not.
        if (current->info.format != work.format())
            for (MSprite* other : qAsConst(content->sprites))
                if (other != this && other->m_data == current)
                    other->setPalette(work.format() == QImage::Format_Indexed8 ? m_properties.palette : nullptr);
        m_owner->pushChange(new SpriteChangeData(this, work, content));
    } else {
        auto* block = new Data(content->cache->addItem(QVariant()), m_owner);
        block->fromImage(work);
        m_owner->pushChange(new SpriteSetData(this, block, content));
    }
    m_owner->endChange();
}

KV::Palette* MSprite::palette() const
{
    return m_properties.palette;
}

void MSprite::setPalette(KV::Palette* palette)
{
    Properties properties = m_properties;
    properties.palette = palette;
    setProperties(properties);
}

QPoint MSprite::offset() const
{
    return QPoint(m_properties.x, m_properties.y);
}

void MSprite::setOffset(QPoint point)
{
    Properties properties = m_properties;
    properties.x = point.x();
    properties.y = point.y();
    setProperties(properties);
}

// The property setters come through here with a changed copy. Equal values push nothing, so the
// undo history gets no empty steps.
void MSprite::setProperties(const Properties& properties)
{
    if (!(properties == m_properties))
        m_owner->pushChange(new SpriteChangeInfo(this, properties, m_owner->content()));
}

void MSprite::setName(const QString& name)
{
    Properties properties = m_properties;
    properties.name = name;
    setProperties(properties);
}

void MSprite::setItem(KV::SubItem id)
{
    Properties properties = m_properties;
    properties.group = id.group;
    properties.index = id.number;
    setProperties(properties);
}

void MSprite::setFlags(quint16 flags)
{
    Properties properties = m_properties;
    properties.flags = flags;
    setProperties(properties);
}

unsigned MSprite::previousGroup() const
{
    const auto& sprites = m_owner->content()->sprites;
    return previousGroupPosition(index(), [&sprites](unsigned i) { return sprites[int(i)]->m_properties.group; });
}

unsigned MSprite::nextGroup() const
{
    const auto& sprites = m_owner->content()->sprites;
    return nextGroupPosition(index(), unsigned(sprites.size()),
                             [&sprites](unsigned i) { return sprites[int(i)]->m_properties.group; });
}
