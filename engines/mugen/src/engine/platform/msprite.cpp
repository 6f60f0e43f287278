/*
 * Turns a sprite's pixels or compressed data into something that can be drawn, and releases it.
 * The constructor either keeps the data as it came, for bitmap() to convert at each draw, or
 * passes raw pixels to createBitmap, which fits them to the texture rules and stores a finished
 * bitmap. Throughout loading a local owned flag tells whether the current block has to be freed,
 * and it is updated whenever a new block replaces the old one. The game's forcePot setting and
 * g_maxTextureSize are read during loading, so they must be set before.
 */
#include "msprite.h"

#include "engine/flow/mgamesystem.h"
#include "engine/platform/glrenderer.h"
#include "engine/platform/mgraphicssystem.h"
#include "engine/platform/msprites.h"
#include "engine/platform/spritedecoders.h"
#include "engine/support/mlogger.h"
#include "engine/support/mmemory.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace Engine {

namespace {

void releaseIf(bool owned, void* data)
{
    if (owned)
        MMemory::free(data);
}

// Nearest-neighbour resampling with one step on both axes.
// Nearest-neighbour resampling; sourceX and sourceY map a destination column and row.
template <typename SourceX, typename SourceY>
std::uint8_t* resampled(const std::uint8_t* pixels, MSize from, MSize to, unsigned bpp, SourceX sourceX,
                        SourceY sourceY)
{
    auto* out = static_cast<std::uint8_t*>(MMemory::alloc(std::size_t(to.width) * std::size_t(to.height) * bpp));
    if (!out)
        return nullptr;
    for (int j = 0; j < to.height; ++j) {
        // The mapped row can lie past the image: shrinking 1003x4000 to 250x1000 gives a step of
        // 4.012, and row 999 maps to 4007, which is held at 3999.
        const int sy = std::min(sourceY(j), from.height - 1);
        const std::uint8_t* row = pixels + std::size_t(sy) * std::size_t(from.width) * bpp;
        std::uint8_t* dst = out + std::size_t(j) * std::size_t(to.width) * bpp;
        for (int k = 0; k < to.width; ++k) {
            const int sx = std::min(sourceX(k), from.width - 1);
            std::memcpy(dst + std::size_t(k) * bpp, row + std::size_t(sx) * bpp, bpp);
        }
    }
    return out;
}

std::uint8_t* shrunk(const std::uint8_t* pixels, MSize from, MSize to, unsigned bpp, float step)
{
    // One step for both axes, taken from the widths by the caller.
    const auto source = [step](int i) { return int(float(i) * step); };
    return resampled(pixels, from, to, bpp, source, source);
}

// The image at the top left of a block of `to`, the rest of it the byte value.
std::uint8_t* padded(const std::uint8_t* pixels, MSize from, MSize to, unsigned bpp, std::uint8_t value)
{
    // The block must be at least as large as the image on both sides, or the row copies would run
    // over its end.
    const std::size_t rowBytes = std::size_t(to.width) * bpp;
    auto* out = static_cast<std::uint8_t*>(MMemory::alloc(rowBytes * std::size_t(to.height)));
    if (!out)
        return nullptr;
    std::memset(out, value, rowBytes * std::size_t(to.height));
    const std::size_t sourceBytes = std::size_t(from.width) * bpp;
    for (int j = 0; j < from.height; ++j)
        std::memcpy(out + std::size_t(j) * rowBytes, pixels + std::size_t(j) * sourceBytes, sourceBytes);
    return out;
}

int powerOfTwoAtLeast(int value)
{
    // Gives 128 for 100 and for 128, and 1 for 0 or less.
    int power = 1;
    while (power < value)
        power *= 2;
    return power;
}

} // namespace

bool spriteBytes(MSize size, unsigned depth, std::uint32_t& bytes)
{
    if (size.width < 0 || size.height < 0)
        return false;
    // Depths under 8 count as a whole byte per pixel. At 32 bits, 70000x70000 needs 19.6 billion
    // bytes and is refused; bytes is then left unset.
    const std::uint64_t total = std::uint64_t(size.width) * std::uint64_t(size.height) * (depth < 8 ? 8 : depth) / 8;
    if (total > 0xFFFFFFFFu)
        return false;
    bytes = std::uint32_t(total);
    return true;
}

MSprite::MSprite(void* data, std::uint32_t length, DataType type, MSize size, unsigned depth, MPoint axis, MRect rect,
                 unsigned flags)
    : m_width(rect.x2 - rect.x1), m_height(rect.y2 - rect.y1), m_axis(axis),
      m_depth(std::uint16_t(depth < 8 ? 8 : depth))
{
    // Held in pixels for now and divided by the image size at the end; a constructor that returns
    // early leaves them as pixels, on a sprite without data.
    m_texCoords[0] = float(rect.x1);
    m_texCoords[1] = float(rect.y1);
    m_texCoords[2] = float(rect.x2);
    m_texCoords[3] = float(rect.y2);
    bool owned = flags & TakeData;
    if (type == Invalid) {
        releaseIf(owned, data);
        return;
    }
    std::uint32_t bytes = 0;
    // A zero side is refused here also because the texture coordinates are divided by both sides
    // below.
    if (!spriteBytes(size, m_depth, bytes) || size.width == 0 || size.height == 0) {
        releaseIf(owned, data);
        return;
    }
    // Relies on the compressed kinds standing together in DataType, from RLE8 to PNG32.
    if (type >= RLE8 && type <= PNG32 && (flags & DecodeNow)) {
        // The size in front is not trusted: the output is the image's own size, when the
        // data can give that much.
        if (!data || length < 4 || bytes > largestDecodedSize(type, length - 4)) {
            releaseIf(owned, data);
            return;
        }
        auto* pixels = static_cast<std::uint8_t*>(MMemory::alloc(bytes));
        const DecompressFunction decode = decompressFunction(type);
        const bool decoded = pixels && data && length >= 4
                             && decode(static_cast<const std::uint8_t*>(data) + 4, length - 4, pixels, bytes);
        releaseIf(owned, data);
        if (!decoded) {
            MMemory::free(pixels);
            return;
        }
        // From here the decoded pixels go on like raw data that the sprite was given to own.
        data = pixels;
        length = bytes;
        type = Raw;
        owned = true;
        flags &= ~unsigned(CopyData);
    } else if (flags & CopyData) {
        void* copy = data ? MMemory::alloc(length) : nullptr;
        if (copy)
            std::memcpy(copy, data, length);
        // With both TakeData and CopyData the original is freed once copied, and also when the
        // copy fails.
        releaseIf(owned, data);
        if (!copy)
            return;
        data = copy;
        owned = true;
    }
    const bool whole = rect.x1 == 0 && rect.y1 == 0 && rect.x2 == size.width && rect.y2 == size.height;
    if ((flags & KeepData) || type != Raw) {
        // Kept data can only stand for the whole image: bitmap() reads it as m_width x m_height
        // from its first byte and has no offset for a part. For a part the sprite stays without
        // data.
        if (whole) {
            m_storage = std::uint16_t(type | (owned ? OwnsData : 0));
            m_dataLength = length;
            m_data = data;
        } else {
            releaseIf(owned, data);
        }
    } else if (!data || length < bytes) {
        releaseIf(owned, data);
    } else {
        // The 9 bits hold the padding index plus one: 1 pads with index 0, 256 with index 255, and
        // 0 asks for stretching.
        createBitmap(static_cast<std::uint8_t*>(data), size, owned, (flags >> 8) & 0x1FF);
    }
    m_texCoords[0] /= float(size.width);
    m_texCoords[1] /= float(size.height);
    m_texCoords[2] /= float(size.width);
    m_texCoords[3] /= float(size.height);
}

std::uint8_t* MSprite::toPowerOfTwo(std::uint8_t* pixels, MSize& size, unsigned fill)
{
    const unsigned bpp = m_depth / 8;
    const MSize to{powerOfTwoAtLeast(size.width), powerOfTwoAtLeast(size.height)};
    const float fx = float(size.width) / float(to.width);
    const float fy = float(size.height) / float(to.height);
    std::uint8_t* out = nullptr;
    if (fill > 0) {
        out = padded(pixels, size, to, bpp, std::uint8_t(fill - 1));
        // For a width of 100 padded to 128, fx is 0.78125; the right edge of 100 becomes 78.125
        // and, divided by 100 in the constructor, 0.78125, the part of the bitmap that the image
        // fills.
        m_texCoords[0] *= fx;
        m_texCoords[1] *= fy;
        m_texCoords[2] *= fx;
        m_texCoords[3] *= fy;
    } else {
        const MSize from = size;
        out = resampled(
            pixels, from, to, bpp, [&](int k) { return int(std::int64_t(k) * from.width / to.width); },
            [&](int j) { return int(std::int64_t(j) * from.height / to.height); });
        // Stretched pixels still fill the whole bitmap, so the texture coordinates stay and the
        // ratio goes into the scale, 0.78125 for 100 to 128.
        m_scaleX = fx;
        m_scaleY = fy;
    }
    size = to;
    return out;
}

void MSprite::createBitmap(std::uint8_t* pixels, MSize size, bool owned, unsigned fill)
{
    if (g_system && g_system->forcePot) {
        std::uint8_t* sized = toPowerOfTwo(pixels, size, fill);
        // toPowerOfTwo makes a new block even when the size already fits, so the old pixels can go
        // whether or not it succeeded.
        releaseIf(owned, pixels);
        if (!sized)
            return;
        pixels = sized;
        owned = true;
    }
    const unsigned bpp = m_depth / 8;
    const int max = g_maxTextureSize;
    if (size.width > max || size.height > max) {
        MLogger::log(5, "Sprite dimensions %ix%i exceed max texture size %ix%i.\n", size.width, size.height, max,
                     max);
        const double aspect = double(size.width) / double(size.height);
        const int c = int(std::floor(double(max) / aspect + 0.5));
        // The longer side gets the limit and the other follows the proportion: 4000x1000 under a
        // limit of 2048 becomes 2048x512, with a step of 1.953125.
        const MSize to = c <= max ? MSize{max, c} : MSize{int(std::floor(double(max) * aspect)), max};
        const float step = float(size.width) / float(to.width);
        std::uint8_t* resampled = shrunk(pixels, size, to, bpp, step);
        releaseIf(owned, pixels);
        if (!resampled)
            return;
        pixels = resampled;
        owned = true;
        size = to;
        m_scaleX = step;
        m_scaleY = step;
    }
    void* bitmap = MGraphicsSystem::createBitmap(size, m_depth, pixels, m_depth > 8);
    // Freed right after the bitmap is made, so the bitmap must not refer to these pixels.
    releaseIf(owned, pixels);
    if (!bitmap)
        return;
    m_storage = Bitmap | OwnsData;
    m_dataLength = 8;
    m_data = bitmap;
}

MDrawBitmap MSprite::bitmap() const
{
    const DataType type = dataType();
    std::uint32_t bytes = 0;
    if (type == Bitmap || type == Invalid || !m_data || !spriteBytes(MSize{m_width, m_height}, m_depth, bytes))
        return MDrawBitmap(storedBitmap(), false);
    const void* pixels = m_data;
    if (type != Raw) {
        // One buffer serves all sprites, so the decoded pixels last only until the next decode and
        // go into a bitmap at once. It is null when the sprite needs more than the buffer holds.
        std::uint8_t* decoded = MSprites::decompressionBuffer(bytes);
        const auto* data = static_cast<const std::uint8_t*>(m_data);
        if (!decoded || m_dataLength < 4 || !decompressFunction(type)(data + 4, m_dataLength - 4, decoded, bytes))
            return MDrawBitmap();
        pixels = decoded;
    } else if (m_dataLength < bytes) {
        return MDrawBitmap();
    }
    return MDrawBitmap(MGraphicsSystem::createBitmap(MSize{m_width, m_height}, m_depth, pixels, m_depth > 8), true);
}

void MSprite::destroy()
{
    // A link without the owner bit only forgets its pointer. The fields are reset afterwards, so a
    // second call finds nothing to release.
    if (ownsData() && m_data) {
        if (dataType() == Bitmap)
            MGraphicsSystem::destroyBitmap(m_data);
        else
            MMemory::free(m_data);
    }
    m_data = nullptr;
    m_dataLength = 0;
    m_storage = Invalid;
}

void MSprite::linkOnMainThread(MSprite& destination, const MSprite& source)
{
    // Only the kind, length and pointer are taken over; size, axis and palette remain the
    // destination's own. The source must keep its data for as long as the link is used.
    destination.m_storage = std::uint16_t(source.m_storage & ~OwnsData);
    destination.m_dataLength = source.m_dataLength;
    destination.m_data = source.m_data;
}

} // namespace Engine
