#pragma once

#include "mugenglobal.h"

#include <QtGlobal>

#include <cstdarg>
#include <cstddef>
#include <memory>

class QIODevice;

namespace Engine {

template <typename T, unsigned Step>
class MVector;

// Every file the emulator reads or writes: a disk file through a Qt device (read with a
// 1024-byte cache when opened with a mode beginning with "r"), a block of memory, or
// closed. Names are bytes, passed through as they are; a name that does not open as
// written is looked for component by component, ignoring case and then decoded from the
// legacy code pages content was written in. Names with a drive letter fail as missing.
class MFile
{
public:
    enum Kind : int { Device = 0, Memory = 1, Closed = 2 };
    enum SeekType : int { SeekStart = 0, SeekCurrent = 1, SeekEnd = 2 };
    // How a memory block was allocated; recorded only.
    enum AllocType : int { DefaultAlloc = 0 };

    // The device back end.
    class Interface
    {
    public:
        Interface();
        ~Interface();
        Interface(const Interface&) = delete;
        Interface& operator=(const Interface&) = delete;

        // Mode letters: "r" read, "w" write, "a" append, "t" text; others are ignored.
        bool openFromFile(const char* name, const char* mode);
        bool openFromPhysicalFile(const char* name, const char* mode);
        // A buffer over a copy of the bytes.
        bool openFromMemory(const void* data, qint64 size, const char* mode);
        void close();
        bool seek(qint64 offset, SeekType type);
        bool eof() const;
        qint64 size() const;
        qint64 position() const;
        bool getChar(char* character);
        // The device's own line reading, line feed kept; bytes read, -1 at the end.
        qint64 getString(char* buffer, qint64 size);
        qint64 read(void* data, qint64 size);
        qint64 write(const void* data, qint64 size);
        void flush();
        QIODevice* device() const { return m_device.get(); }

    private:
        std::unique_ptr<QIODevice> m_device;
    };

    MFile();
    ~MFile();
    MFile(const MFile&) = delete;
    MFile& operator=(const MFile&) = delete;

    static MFile* create();
    void release();

    // Closes what was open, then opens a disk file, backslashes read as slashes.
    bool open(const char* path, const char* mode);
    // The same without turning backslashes into slashes.
    bool openPhysical(const char* path, const char* mode);
    // Closes what was open, then serves the block; owned blocks are freed with
    // MMemory::free when the file closes. Always true.
    bool open(void* data, std::size_t size, bool owns, AllocType allocType = DefaultAlloc);
    void close();

    Kind kind() const { return m_kind; }
    // The number of whole items read.
    std::size_t read(void* destination, std::size_t itemSize, std::size_t count);
    bool readSInt8(qint8& value);
    bool readUInt8(quint8& value);
    // Least significant byte first.
    bool readSInt16(qint16& value);
    bool readUInt16(quint16& value);
    bool readSInt32(qint32& value);
    bool readUInt32(quint32& value);
    bool readSInt16LE(qint16& value) { return readSInt16(value); }
    bool readUInt16LE(quint16& value) { return readUInt16(value); }
    bool readSInt32LE(qint32& value) { return readSInt32(value); }
    bool readUInt32LE(quint32& value) { return readUInt32(value); }
    bool readSInt16BE(qint16& value);
    bool readUInt16BE(quint16& value);
    bool readSInt32BE(qint32& value);
    bool readUInt32BE(quint32& value);
    static void endianSwap16(quint16& value);
    static void endianSwap32(quint32& value);
    // One line without its line feed and carriage returns, at most size - 1 characters
    // (the rest comes with the next call); null at the end. Without a cache the device's
    // line reading answers, line feed kept.
    char* readLine(char* buffer, int size);
    // The next byte, 0 at the end.
    char readChar();
    // The number of whole items written.
    std::size_t write(const void* source, std::size_t itemSize, std::size_t count);
    void print(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void flush();
    bool seek(qint64 offset, SeekType type);
    bool eof() const;
    qint64 size() const;
    qint64 position() const;
    // The Qt device of a disk file; for a memory file a read-only device over a copy of
    // the block, made on the first call and rewound on later ones. Null when closed.
    QIODevice* file();

    static const char* dirSeparator() { return "/"; }
    // Whether the path opens for reading; nothing stays open.
    static bool exists(const char* path);
    // 1 pcx, 2 sff, 3 wav, 4 snd, 5 mp3, 6 mid, 7 mod s3m xm, 8 da, 9 zip, 10 7z, 11 ogg,
    // 12 png, 13 bmp, 14 flac, 0 anything else; extensions compared ignoring case.
    static int typeFromFileName(const char* name);
    // The name resolved against a base folder into destination (size bytes, always
    // terminated); false when it does not fit. Absolute names and names that already
    // begin with the base stay as they are.
    static bool absoluteFileName(char* destination, std::size_t size, const char* name, const char* base);
    // Records the game folder of the run, suffix appended: the start options' folder,
    // changed to, or else the current one; false after logging a folder it cannot enter.
    static bool initializeFS(const char* ignored, const char* gameFolderSuffix);
    static void releaseFS();
    // Appends the platform's font folders (local 8-bit, each a new MMemory allocation that
    // the list's owner frees); a failed allocation leaves the list as it was.
    static void systemFontsPath(MVector<char*, 8>& list);

private:
    bool openDevice(const char* path, const char* mode, bool normalise);
    bool refill();
    bool getByte(unsigned char& byte);

    Kind m_kind = Closed;
    Interface m_interface;
    unsigned char* m_begin = nullptr;
    unsigned char* m_end = nullptr;
    unsigned char* m_pos = nullptr;
    bool m_ownsData = false;
    AllocType m_allocType = DefaultAlloc;
    bool m_atEnd = false;
};

} // namespace Engine
