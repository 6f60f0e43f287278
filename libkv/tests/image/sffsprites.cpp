#include "sffsprites.h"

#include <QtEndian>

namespace ImageTest {

namespace {

quint32 u32(const QByteArray& b, qint64 at)
{
    return at + 4 <= b.size() ? qFromLittleEndian<quint32>(b.constData() + at) : 0;
}

quint16 u16(const QByteArray& b, qint64 at)
{
    return at + 2 <= b.size() ? qFromLittleEndian<quint16>(b.constData() + at) : 0;
}

} // namespace

QVector<EncodedSprite> pcxSprites(const QByteArray& sff)
{
    QVector<EncodedSprite> sprites;
    const quint32 count = u32(sff, 20);
    qint64 sub = u32(sff, 24);
    for (quint32 i = 0; i < count && sub > 0 && sub + 32 <= sff.size(); ++i) {
        const qint64 next = u32(sff, sub);
        const qint64 start = sub + 32;
        const qint64 length = next > start ? next - start : u32(sff, sub + 4);
        if (u32(sff, sub + 4) != 0 && start + length <= sff.size()) {
            EncodedSprite sprite;
            sprite.data = sff.mid(int(start), int(length));
            sprites.append(sprite);
        }
        sub = next;
    }
    return sprites;
}

QVector<EncodedSprite> v2Sprites(const QByteArray& sff, int compression)
{
    QVector<EncodedSprite> sprites;
    const qint64 nodes = u32(sff, 36);
    const quint32 count = u32(sff, 40);
    const qint64 literal = u32(sff, 52);
    const qint64 translated = u32(sff, 60);
    for (quint32 i = 0; i < count; ++i) {
        const qint64 node = nodes + 28 * qint64(i);
        const qint64 length = u32(sff, node + 20);
        if (quint8(sff.at(int(node + 14))) != compression || length <= 4)
            continue;
        const qint64 offset = (u16(sff, node + 26) & 1 ? translated : literal) + u32(sff, node + 16);
        if (offset + length > sff.size())
            continue;
        EncodedSprite sprite;
        sprite.width = u16(sff, node + 4);
        sprite.height = u16(sff, node + 6);
        sprite.compression = compression;
        sprite.depth = quint8(sff.at(int(node + 15)));
        sprite.data = sff.mid(int(offset + 4), int(length - 4));
        sprites.append(sprite);
    }
    return sprites;
}

} // namespace ImageTest
