/*
 * Gives files and memory blocks one reading and writing interface, with most operations branching
 * on whether the object is closed, a device or memory. Device reads pass through a block cache
 * that refill loads from the Interface, which wraps a QFile or QBuffer, while writes go straight
 * to the device. The same three pointers bound either the memory block or the cached block, and in
 * the cached case the device stands at the block's end, which seek and position rely on. The
 * folder strings are set by initializeFS and serve releaseFS.
 */
#include "mfile.h"

#include "engine/flow/mgamesystem.h"

#include "engine/platform/mpathresolver.h"
#include "engine/support/mlogger.h"
#include "engine/support/mmemory.h"
#include "engine/support/mvector.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>

namespace Engine {

namespace {

constexpr qint64 CacheSize = 1024;

// Letters not listed, such as b, are passed over, so "rb" gives ReadOnly; a mode with none of the
// listed letters stays NotOpen.
QIODevice::OpenMode openMode(const char* mode)
{
    QIODevice::OpenMode flags = QIODevice::NotOpen;
    for (const char* c = mode; *c; ++c) {
        if (*c == 'r')
            flags |= QIODevice::ReadOnly;
        else if (*c == 'w')
            flags |= QIODevice::WriteOnly;
        else if (*c == 'a')
            flags |= QIODevice::Append;
        else if (*c == 't')
            flags |= QIODevice::Text;
    }
    return flags;
}

bool readsOnly(const char* mode)
{
    return std::strchr(mode, 'r') && !std::strchr(mode, 'w') && !std::strchr(mode, 'a');
}

QByteArray s_currDir;
QByteArray s_gameDir;

// The file, or the one content names in another letter case or code page; null when
// neither opens.
std::unique_ptr<QFile> openNamed(const QByteArray& name, const char* mode)
{
    auto file = std::make_unique<QFile>(QFile::decodeName(name));
    const QIODevice::OpenMode flags = openMode(mode);
    if (file->open(flags))
        return file;
    // Only a pure read may fall back to another spelling, so a write goes to exactly the name it
    // was given.
    const QString resolved = readsOnly(mode) ? MPathResolver::resolve(name) : QString();
    if (resolved.isEmpty())
        return nullptr;
    file->setFileName(resolved);
    return file->open(flags) ? std::move(file) : nullptr;
}

} // namespace

MFile::Interface::Interface() = default;
MFile::Interface::~Interface() = default;

bool MFile::Interface::openFromFile(const char* name, const char* mode)
{
    // The old device goes first, so a failed open leaves the interface closed instead of on the
    // previous file.
    close();
    if (MPathResolver::hasDriveLetter(name))
        return false;
    std::unique_ptr<QFile> file = openNamed(QByteArray(name), mode);
    // Content names its files from the game folder, whatever the current folder is.
    if (!file && g_system)
        file = openNamed(g_system->gameFolder + name, mode);
    if (!file)
        return false;
    m_device = std::move(file);
    return true;
}

bool MFile::Interface::openFromPhysicalFile(const char* name, const char* mode)
{
    return openFromFile(name, mode);
}

bool MFile::Interface::openFromMemory(const void* data, qint64 size, const char* mode)
{
    close();
    auto buffer = std::make_unique<QBuffer>();
    // QBuffer takes its own copy of the bytes, so the caller's block and the device are
    // independent from here on.
    buffer->setData(static_cast<const char*>(data), int(size));
    if (!buffer->open(openMode(mode)))
        return false;
    m_device = std::move(buffer);
    return true;
}

void MFile::Interface::close()
{
    m_device.reset();
}

bool MFile::Interface::seek(qint64 offset, SeekType type)
{
    if (!m_device)
        return false;
    // QIODevice seeks only to absolute positions, so the relative kinds are converted first.
    if (type == SeekCurrent)
        offset += m_device->pos();
    else if (type == SeekEnd)
        offset += m_device->size();
    return m_device->seek(offset);
}

bool MFile::Interface::eof() const
{
    return !m_device || m_device->atEnd();
}

qint64 MFile::Interface::size() const
{
    return m_device ? m_device->size() : 0;
}

qint64 MFile::Interface::position() const
{
    return m_device ? m_device->pos() : 0;
}

bool MFile::Interface::getChar(char* character)
{
    return m_device && m_device->getChar(character);
}

qint64 MFile::Interface::getString(char* buffer, qint64 size)
{
    return m_device ? m_device->readLine(buffer, size) : -1;
}

qint64 MFile::Interface::read(void* data, qint64 size)
{
    return m_device ? m_device->read(static_cast<char*>(data), size) : -1;
}

qint64 MFile::Interface::write(const void* data, qint64 size)
{
    return m_device ? m_device->write(static_cast<const char*>(data), size) : -1;
}

void MFile::Interface::flush()
{
    // Only a QFile has something to flush; for a memory buffer the cast gives null.
    if (auto* file = qobject_cast<QFile*>(m_device.get()))
        file->flush();
}

MFile::MFile() = default;

MFile::~MFile()
{
    close();
}

MFile* MFile::create()
{
    // The object is built in memory from MMemory, so it must end through release and not through
    // delete.
    void* memory = MMemory::alloc(sizeof(MFile));
    return memory ? new (memory) MFile : nullptr;
}

void MFile::release()
{
    // The destructor runs by hand first, because it closes the file while the object's memory
    // still exists.
    this->~MFile();
    MMemory::free(this);
}

bool MFile::open(const char* path, const char* mode)
{
    return openDevice(path, mode, true);
}

bool MFile::openPhysical(const char* path, const char* mode)
{
    return openDevice(path, mode, false);
}

bool MFile::openDevice(const char* path, const char* mode, bool normalise)
{
    if (!path || !mode)
        return false;
    QByteArray name(path);
    if (normalise)
        name.replace('\\', '/');
    close();
    if (!m_interface.openFromFile(name.constData(), mode))
        return false;
    m_kind = Device;
    // Only modes that begin with r get a cache. Otherwise m_begin stays null, which the other
    // methods take as the sign to use the device directly.
    if (mode[0] == 'r') {
        // Without the cache the file still reads, straight from the device.
        m_begin = static_cast<unsigned char*>(MMemory::alloc(CacheSize));
        // Equal pointers mean an empty cache, so the first read calls refill.
        m_end = m_pos = m_begin;
        m_ownsData = m_begin != nullptr;
    }
    return true;
}

// The block is used in place and not copied, so it must outlive this object or its next close.
// With owns set, close frees it through MMemory, so it must have been allocated there.
bool MFile::open(void* data, std::size_t size, bool owns, AllocType allocType)
{
    close();
    m_kind = Memory;
    m_begin = static_cast<unsigned char*>(data);
    m_end = m_begin + size;
    m_pos = m_begin;
    m_ownsData = owns;
    m_allocType = allocType;
    m_atEnd = size == 0;
    return true;
}

void MFile::close()
{
    // A memory file may have a device too, once file() has wrapped it in a buffer.
    m_interface.close();
    if (m_ownsData)
        MMemory::free(m_begin);
    m_begin = m_end = m_pos = nullptr;
    m_ownsData = false;
    m_atEnd = false;
    m_allocType = DefaultAlloc;
    m_kind = Closed;
}

bool MFile::refill()
{
    // An empty cache may hold a position a seek left inside the block that comes next.
    const qint64 skip = m_end == m_begin ? m_pos - m_begin : 0;
    const qint64 got = m_interface.read(m_begin, CacheSize);
    // A failed read leaves the pointers alone, so position() still gives the same answer at the
    // end of the file.
    if (got <= 0)
        return false;
    m_end = m_begin + got;
    m_pos = m_begin + skip;
    // After a seek to the end of a 1400-byte file the skip is 376 and the read brings 376 bytes,
    // so nothing is left to deliver.
    return m_pos < m_end;
}

// Returns the number of whole items. With 10 bytes left, a request for three 4-byte items copies
// and consumes all 10 bytes but returns 2.
std::size_t MFile::read(void* destination, std::size_t itemSize, std::size_t count)
{
    if (!destination || itemSize == 0 || m_kind == Closed)
        return 0;
    const std::size_t wanted = itemSize * count;
    auto* out = static_cast<unsigned char*>(destination);
    if (m_kind == Memory) {
        const std::size_t left = std::size_t(m_end - m_pos);
        const std::size_t copied = wanted < left ? wanted : left;
        std::memcpy(out, m_pos, copied);
        m_pos += copied;
        // The end is flagged as soon as the last byte is taken, not at the first read that fails.
        if (m_pos == m_end)
            m_atEnd = true;
        return copied / itemSize;
    }
    if (!m_begin) {
        const qint64 got = m_interface.read(out, qint64(wanted));
        return got > 0 ? std::size_t(got) / itemSize : 0;
    }
    std::size_t copied = 0;
    // Each pass copies what the current block still has. From the start of a long file, 3000 bytes
    // come as runs of 1024, 1024 and 952.
    while (copied < wanted) {
        if (m_pos >= m_end && !refill())
            break;
        const std::size_t run = std::size_t(m_end - m_pos) < wanted - copied ? std::size_t(m_end - m_pos)
                                                                              : wanted - copied;
        std::memcpy(out + copied, m_pos, run);
        m_pos += run;
        copied += run;
    }
    return copied / itemSize;
}

bool MFile::getByte(unsigned char& byte)
{
    if (m_kind == Memory) {
        if (m_pos >= m_end)
            return false;
        byte = *m_pos++;
        if (m_pos == m_end)
            m_atEnd = true;
        return true;
    }
    if (m_kind == Device && m_begin) {
        if (m_pos >= m_end && !refill())
            return false;
        byte = *m_pos++;
        return true;
    }
    // Uncached devices and closed files arrive here; with no device open getChar fails, so a
    // closed file gives false.
    char character = 0;
    if (!m_interface.getChar(&character))
        return false;
    byte = static_cast<unsigned char>(character);
    return true;
}

bool MFile::readSInt8(qint8& value)
{
    return read(&value, 1, 1) == 1;
}

bool MFile::readUInt8(quint8& value)
{
    return read(&value, 1, 1) == 1;
}

bool MFile::readUInt16(quint16& value)
{
    unsigned char bytes[2];
    if (read(bytes, 2, 1) != 1)
        return false;
    // Assembling the bytes by shifts makes the result independent of the host's byte order: 0x34,
    // 0x12 gives 0x1234. On a short read the value is left as it was.
    value = quint16(bytes[0] | bytes[1] << 8);
    return true;
}

bool MFile::readSInt16(qint16& value)
{
    quint16 raw = 0;
    if (!readUInt16(raw))
        return false;
    // The bits are kept and only read as signed, so 0xFFFE becomes -2.
    value = qint16(raw);
    return true;
}

bool MFile::readUInt32(quint32& value)
{
    unsigned char bytes[4];
    if (read(bytes, 4, 1) != 1)
        return false;
    // Each byte is widened to unsigned before its shift, because a byte promoted to int could
    // overflow when moved up by 24 bits.
    value = quint32(bytes[0]) | quint32(bytes[1]) << 8 | quint32(bytes[2]) << 16 | quint32(bytes[3]) << 24;
    return true;
}

bool MFile::readSInt32(qint32& value)
{
    quint32 raw = 0;
    if (!readUInt32(raw))
        return false;
    value = qint32(raw);
    return true;
}

bool MFile::readUInt16BE(quint16& value)
{
    if (!readUInt16(value))
        return false;
    // The value was put together low byte first, so swapping gives the big-endian reading: 0x12,
    // 0x34 is first 0x3412, then 0x1234.
    endianSwap16(value);
    return true;
}

bool MFile::readSInt16BE(qint16& value)
{
    quint16 raw = 0;
    if (!readUInt16BE(raw))
        return false;
    value = qint16(raw);
    return true;
}

bool MFile::readUInt32BE(quint32& value)
{
    if (!readUInt32(value))
        return false;
    endianSwap32(value);
    return true;
}

bool MFile::readSInt32BE(qint32& value)
{
    quint32 raw = 0;
    if (!readUInt32BE(raw))
        return false;
    value = qint32(raw);
    return true;
}

void MFile::endianSwap16(quint16& value)
{
    // The shift is done in int, and the cast drops the bits above 16: 0x1234 becomes 0x3412.
    value = quint16(value >> 8 | value << 8);
}

void MFile::endianSwap32(quint32& value)
{
    // The outer bytes trade places by 24 bits and the inner ones by 8, so 0x11223344 becomes
    // 0x44332211.
    value = value >> 24 | (value >> 8 & 0xFF00) | (value << 8 & 0xFF0000) | value << 24;
}

char* MFile::readLine(char* buffer, int size)
{
    if (!buffer || size < 1 || m_kind == Closed)
        return nullptr;
    if (m_kind == Device && !m_begin)
        return m_interface.getString(buffer, size) > 0 ? buffer : nullptr;
    int length = 0;
    // Tells an empty line from the end of the data: a lone newline returns an empty string, while
    // no byte at all returns null.
    bool any = false;
    unsigned char byte = 0;
    while (length < size - 1) {
        // A full buffer leaves the next character for the next call.
        if (!getByte(byte))
            break;
        any = true;
        if (byte == '\n')
            break;
        // Carriage returns are dropped wherever they stand in the line, and they take no room in
        // the buffer.
        if (byte != '\r')
            buffer[length++] = char(byte);
    }
    buffer[length] = 0;
    return any ? buffer : nullptr;
}

// Gives 0 both for a failed read and for a zero byte in the data.
char MFile::readChar()
{
    unsigned char byte = 0;
    return getByte(byte) ? char(byte) : 0;
}

std::size_t MFile::write(const void* source, std::size_t itemSize, std::size_t count)
{
    if (!source || itemSize == 0 || m_kind == Closed)
        return 0;
    const std::size_t wanted = itemSize * count;
    if (m_kind == Memory) {
        // A memory block never grows: what does not fit is dropped, and the return value counts
        // the whole items that did.
        const std::size_t left = std::size_t(m_end - m_pos);
        const std::size_t copied = wanted < left ? wanted : left;
        std::memcpy(m_pos, source, copied);
        m_pos += copied;
        if (m_pos == m_end)
            m_atEnd = true;
        return copied / itemSize;
    }
    const qint64 written = m_interface.write(source, qint64(wanted));
    return written > 0 ? std::size_t(written) / itemSize : 0;
}

void MFile::print(const char* format, ...)
{
    if (m_kind == Closed)
        return;
    char text[4096];
    // Text is cut to 4095 characters in memory and to 1031 on a device, one less than the room
    // because of the terminator.
    const std::size_t room = m_kind == Memory ? sizeof text : 1032;
    va_list arguments;
    va_start(arguments, format);
    const int length = std::vsnprintf(text, room, format, arguments);
    va_end(arguments);
    // vsnprintf returns the length the full text would have had, so it is limited to what the
    // buffer really holds: 2000 characters for a device are written as 1031.
    if (length > 0)
        write(text, 1, std::size_t(length) < room ? std::size_t(length) : room - 1);
}

void MFile::flush()
{
    if (m_kind == Device)
        m_interface.flush();
}

bool MFile::seek(qint64 offset, SeekType type)
{
    if (m_kind == Closed)
        return false;
    if (m_kind == Memory) {
        const unsigned char* base = type == SeekStart ? m_begin : type == SeekEnd ? m_end : m_pos;
        const qint64 target = (base - m_begin) + offset;
        // A target outside the block is refused and the position kept, while the cached device
        // path below clamps it. The end itself is a valid target.
        if (target < 0 || target > m_end - m_begin)
            return false;
        m_pos = m_begin + target;
        m_atEnd = m_pos == m_end;
        return true;
    }
    if (!m_begin)
        return m_interface.seek(offset, type);
    // The device stands just after the cached bytes, so stepping back by their count gives the
    // file offset of m_begin. With an empty cache this is the device position itself.
    const qint64 blockStart = m_interface.position() - (m_end - m_begin);
    qint64 target = 0;
    if (type == SeekStart)
        target = offset;
    else if (type == SeekEnd)
        target = m_interface.size() + offset;
    else if (type == SeekCurrent)
        target = blockStart + (m_pos - m_begin) + offset;
    target = qBound<qint64>(0, target, m_interface.size());
    // A target in the block's range only moves the pointer. This works for an empty cache too, as
    // refill then carries the offset over.
    if (target >= blockStart && target < blockStart + CacheSize) {
        m_pos = m_begin + (target - blockStart);
        return true;
    }
    // The cache is emptied and the device sent to a multiple of the block size. For target 1500
    // the device goes to 1024 and m_pos to offset 476, which refill keeps when it loads the block.
    m_end = m_begin;
    m_pos = m_begin + target % CacheSize;
    const qint64 deviceTarget = target - target % CacheSize;
    if (m_interface.position() == deviceTarget)
        return true;
    return m_interface.seek(deviceTarget, SeekStart);
}

bool MFile::eof() const
{
    if (m_kind == Memory)
        return m_atEnd;
    if (m_kind == Closed)
        return true;
    // The device reaches its end when the last block is loaded, so the cached bytes must be used
    // up as well.
    return m_interface.eof() && m_pos >= m_end;
}

qint64 MFile::size() const
{
    if (m_kind == Memory)
        return m_end - m_begin;
    return m_kind == Device ? m_interface.size() : 0;
}

qint64 MFile::position() const
{
    if (m_kind == Memory)
        return m_pos - m_begin;
    if (m_kind == Closed)
        return 0;
    // Takes the unread cached bytes off the device position: 100 bytes into the first full block
    // this is 1024 - 924. After a seek to 1500 with the cache empty the difference is -476, and
    // 1024 + 476 is again right.
    return m_interface.position() - (m_end - m_pos);
}

QIODevice* MFile::file()
{
    // The device's own position may be ahead of position() by the bytes still cached.
    if (m_kind == Device)
        return m_interface.device();
    if (m_kind != Memory)
        return nullptr;
    if (QIODevice* device = m_interface.device()) {
        // Each later call rewinds and returns the same buffer, which stays owned by the interface
        // and goes with close.
        device->seek(0);
        return device;
    }
    if (!m_interface.openFromMemory(m_begin, m_end - m_begin, "rb"))
        return nullptr;
    return m_interface.device();
}

// True only for a file that can be opened for reading, with the same fallbacks to other spellings
// and the game folder as open.
bool MFile::exists(const char* path)
{
    MFile file;
    return file.open(path, "rb");
}

int MFile::typeFromFileName(const char* name)
{
    struct Extension
    {
        const char* text;
        int type;
    };
    // The longer forms first, so that ".flac" is not taken for ".lac" and the like.
    static const Extension extensions[] = {
        {"flac", 14}, {"pcx", 1}, {"sff", 2}, {"wav", 3}, {"snd", 4}, {"mp3", 5}, {"mid", 6}, {"mod", 7},
        {"s3m", 7},   {"zip", 9}, {"ogg", 11}, {"png", 12}, {"bmp", 13}, {"xm", 7},  {"da", 8},  {"7z", 10},
    };
    if (!name)
        return 0;
    const std::size_t length = std::strlen(name);
    for (const Extension& extension : extensions) {
        const std::size_t size = std::strlen(extension.text);
        // At least one character must come before the dot, so ".png" alone has no type.
        if (length < size + 2 || name[length - size - 1] != '.')
            continue;
        if (strncasecmp(name + length - size, extension.text, size) == 0)
            return extension.type;
    }
    return 0;
}

bool MFile::absoluteFileName(char* destination, std::size_t size, const char* name, const char* base)
{
    if (!destination || size == 0 || !name)
        return false;
    const std::size_t baseLength = base ? std::strlen(base) : 0;
    // The test of name[0] keeps an empty name from being read past its terminator.
    const bool absolute = name[0] == '/' || name[0] == '\\' || (name[0] && name[1] == ':');
    // The separator after the prefix is required, so that "data2/x" does not count as lying under
    // "data".
    const bool underBase = base && baseLength > 0 && strncasecmp(name, base, baseLength) == 0
        && (name[baseLength] == '/' || name[baseLength] == '\\');
    QByteArray result;
    if (absolute || underBase || !base) {
        result = name;
    } else {
        result = base;
        if (baseLength > 0 && base[baseLength - 1] != '/' && base[baseLength - 1] != '\\')
            result += '/';
        // Done before the name is added, so only the base has its backslashes turned.
        result.replace('\\', '/');
        result += name;
    }
    // The terminator needs room too: "data" and "a.sff" give the 10 characters "data/a.sff", which
    // need a size of 11. A result that does not fit leaves an empty string.
    if (std::size_t(result.size()) >= size) {
        destination[0] = 0;
        return false;
    }
    std::memcpy(destination, result.constData(), std::size_t(result.size()) + 1);
    return true;
}

bool MFile::initializeFS(const char*, const char* gameFolderSuffix)
{
    // The starting folder is noted before the change below, so that releaseFS can return to it.
    s_currDir = QFile::encodeName(QDir::currentPath());
    if (!s_currDir.endsWith('/'))
        s_currDir += '/';
    const QByteArray folder = g_startOptions ? g_startOptions->gameFolder : QByteArray();
    if (folder.isEmpty()) {
        s_gameDir = s_currDir;
    } else if (QDir::setCurrent(QFile::decodeName(folder))) {
        s_gameDir = folder;
    } else {
        MLogger::log(1, "Could not change to gamedir %s\n", folder.constData());
        return false;
    }
    // The suffix extends only the stored string; the process stays in the folder without it.
    if (gameFolderSuffix)
        s_gameDir += gameFolderSuffix;
    return true;
}

void MFile::releaseFS()
{
    // An empty start folder means initializeFS has not run, and there is nothing to go back to.
    if (s_gameDir != s_currDir && !s_currDir.isEmpty())
        QDir::setCurrent(QFile::decodeName(s_currDir));
}

// Appends copies allocated through MMemory, which whoever holds the list must free there.
void MFile::systemFontsPath(MVector<char*, 8>& list)
{
    const unsigned before = list.count();
    for (const QString& folder : QStandardPaths::standardLocations(QStandardPaths::FontsLocation)) {
        const QByteArray local = folder.toLocal8Bit();
        auto* copy = static_cast<char*>(MMemory::alloc(std::size_t(local.size()) + 1));
        if (copy)
            std::memcpy(copy, local.constData(), std::size_t(local.size()) + 1);
        // All folders are added or none: on a failure the copies made by this call are freed and
        // the list is cut back to its earlier entries.
        if (!copy || !list.append(copy)) {
            MMemory::free(copy);
            for (unsigned i = before; i < list.count(); ++i)
                MMemory::free(list[i]);
            list.truncate(before);
            return;
        }
    }
}

} // namespace Engine
