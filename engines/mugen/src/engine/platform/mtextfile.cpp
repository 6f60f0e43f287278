/*
 * Parses sectioned key/value text into one block of zero-terminated lines and answers lookups from
 * it. load() passes what it reads through appendLine(), and appendRaw() when raw lines are wanted,
 * to fill the text block, the line offsets, the header index and the optional source tables.
 * Section changes and lookups share one position (m_section, m_sectionStart, m_cursor,
 * m_sectionEnd), so a lookup by key also moves the place where nextParameter() goes on. The typed
 * getters all go through parameterValue(). Pointers handed out lead into the text block and die
 * with the next load() or finalize(). setParameterValue() changes only the raw lines, which save()
 * writes out.
 */
#include "mtextfile.h"

#include "engine/flow/mgamesystem.h"
#include "engine/platform/mfile.h"
#include "engine/support/clocalescope.h"
#include "engine/support/mmemory.h"
#include "engine/support/mstring.h"

#include "kv/archive/filesystemarchive.h"

#include <QByteArray>
#include <QFile>
#include <QIODevice>

#include <strings.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace Engine {

namespace {

constexpr int LineRoom = 16384;
constexpr unsigned LineStep = 256;
constexpr unsigned SectionStep = 64;
constexpr std::size_t RawLineRoom = 1024;

bool isBlank(char c)
{
    // A line feed is not blank here, so trimming would stop at one.
    return c == '\t' || c == '\r' || c == ' ';
}

// The key must be followed by a blank or "=", so "time" matches "Time = 5" but neither "timemod =
// 5" nor a line that holds "time" alone.
bool hasKey(const char* line, const char* key)
{
    const std::size_t length = std::strlen(key);
    if (strncasecmp(line, key, length) != 0)
        return false;
    // In bounds: the comparison above has just matched length characters, so the line is at least
    // that long.
    const char next = line[length];
    return isBlank(next) || next == '=';
}

// Grows a table by step entries; false (the table as it was) when memory runs out.
template <typename T>
bool growTable(T*& table, unsigned& capacity, unsigned step)
{
    auto* grown = static_cast<T*>(MMemory::realloc(table, (std::size_t(capacity) + step) * sizeof(T), false));
    if (!grown)
        return false;
    table = grown;
    capacity += step;
    return true;
}

} // namespace

// Two tables with different indexes: lineNumbers runs parallel to m_lines, one entry per kept
// line, while rawLines has one entry per source line, blank and comment lines included. A value
// from lineNumbers is therefore also the index into rawLines.
struct MTextFile::SourceLines
{
    unsigned* lineNumbers = nullptr;
    char** rawLines = nullptr;
    unsigned rawCount = 0;
    unsigned physicalLines = 0;
    unsigned rawCapacity = 0;
    // Three bytes and a terminator, or empty when the file had no mark; save() reads it as a C
    // string.
    char byteOrderMark[4] = {};
    bool keepsRaw = false;
};

MTextFile::MTextFile() = default;

MTextFile::~MTextFile()
{
    finalize();
}

MTextFile* MTextFile::create()
{
    // Memory comes from MMemory and the object is placed into it, so release() has to run the
    // destructor by hand and return the block to MMemory; plain delete would not match.
    void* memory = MMemory::alloc(sizeof(MTextFile));
    return memory ? new (memory) MTextFile : nullptr;
}

void MTextFile::release()
{
    if (--m_refCount > 0)
        return;
    this->~MTextFile();
    MMemory::free(this);
}

// Returns every member but the reference count to its empty state, so it can run again from the
// destructor and the reader can load another file.
void MTextFile::finalize()
{
    MMemory::free(m_text);
    MMemory::free(m_lines);
    MMemory::free(m_sections);
    if (m_sourceLines) {
        // The single lines go first, as their pointers live in the table freed next.
        for (unsigned i = 0; i < m_sourceLines->rawCount; ++i)
            MMemory::free(m_sourceLines->rawLines[i]);
        MMemory::free(m_sourceLines->rawLines);
        MMemory::free(m_sourceLines->lineNumbers);
        m_sourceLines->~SourceLines();
        MMemory::free(m_sourceLines);
    }
    m_text = nullptr;
    m_lines = nullptr;
    m_sections = nullptr;
    m_sourceLines = nullptr;
    m_textSize = m_textCapacity = 0;
    m_lineCount = m_lineCapacity = m_sectionCount = m_sectionCapacity = 0;
    m_size = 0;
    m_sectionStart = m_cursor = 0;
    m_section = 0;
    m_sectionEnd = false;
    m_language[0] = 0;
}

void MTextFile::reset()
{
    finalize();
}

const char* MTextFile::line(unsigned index) const
{
    // Lines are reached through offsets because appendLine() may move the block while loading.
    return index < m_lineCount ? m_text + m_lines[index] : nullptr;
}

unsigned MTextFile::lineNumber(unsigned index) const
{
    return m_sourceLines && index < m_lineCount ? m_sourceLines->lineNumbers[index] : 0;
}

// Needs length > 0, since the last character is examined below. A failure may leave the tables
// half grown; load() then drops everything.
bool MTextFile::appendLine(const char* text, std::size_t length, unsigned sourceLine)
{
    if (m_textSize + length + 1 > m_textCapacity) {
        // Split long lines each take a terminator of their own: the block grows.
        const std::size_t capacity = (m_textSize + length + 1) * 2;
        auto* grown = static_cast<char*>(MMemory::realloc(m_text, capacity, false));
        if (!grown)
            return false;
        m_text = grown;
        m_textCapacity = capacity;
    }
    if (m_lineCount == m_lineCapacity) {
        if (!growTable(m_lines, m_lineCapacity, LineStep))
            return false;
        if (m_sourceLines) {
            // m_lineCapacity has already grown, so the old size is worked out again to give
            // lineNumbers the same step: at 256 lines m_lineCapacity becomes 512, numberCapacity
            // starts at 256 and ends at 512 too.
            unsigned numberCapacity = m_lineCapacity - LineStep;
            if (!growTable(m_sourceLines->lineNumbers, numberCapacity, LineStep))
                return false;
        }
    }
    std::memcpy(m_text + m_textSize, text, length);
    m_text[m_textSize + length] = 0;
    // Only a line that also ends in "]" is indexed as a section. One like "[Info" is not, though
    // isSectionEnd() still stops at it.
    if (text[0] == '[' && text[length - 1] == ']') {
        if (m_sectionCount == m_sectionCapacity && !growTable(m_sections, m_sectionCapacity, SectionStep))
            return false;
        m_sections[m_sectionCount++] = m_lineCount;
    }
    if (m_sourceLines)
        m_sourceLines->lineNumbers[m_lineCount] = sourceLine;
    m_lines[m_lineCount++] = m_textSize;
    m_textSize += length + 1;
    return true;
}

bool MTextFile::appendRaw(const char* text, bool continuation)
{
    SourceLines& source = *m_sourceLines;
    if (continuation && source.rawCount > 0) {
        // A reference to the table entry, so that the moved block is stored back into the table.
        // When memory runs out the entry keeps the old block, which finalize() still frees.
        char*& last = source.rawLines[source.rawCount - 1];
        const std::size_t before = std::strlen(last);
        const std::size_t added = std::strlen(text);
        auto* joined = static_cast<char*>(MMemory::realloc(last, before + added + 1, false));
        if (!joined)
            return false;
        std::memcpy(joined + before, text, added + 1);
        last = joined;
        return true;
    }
    if (source.rawCount == source.rawCapacity && !growTable(source.rawLines, source.rawCapacity, LineStep))
        return false;
    const std::size_t length = std::strlen(text);
    auto* copy = static_cast<char*>(MMemory::alloc(length + 1));
    if (!copy)
        return false;
    std::memcpy(copy, text, length + 1);
    source.rawLines[source.rawCount++] = copy;
    return true;
}

bool MTextFile::load(MFile& file, int flags)
{
    reset();
    // Any other flag value is taken as KeepNothing.
    if (flags != KeepLineNumbers && flags != KeepRawLines)
        flags = KeepNothing;
    m_size = int(file.size());
    // A terminator takes the place of a line break, but the last line may have none: "a\nb" is 3
    // bytes and needs 4. The 16 spare bytes cover that.
    m_textCapacity = std::size_t(file.size() > 0 ? file.size() : 0) + 16;
    m_text = static_cast<char*>(MMemory::alloc(m_textCapacity));
    m_lines = static_cast<std::size_t*>(MMemory::allocArray(LineStep, sizeof(std::size_t)));
    m_sections = static_cast<unsigned*>(MMemory::allocArray(SectionStep, sizeof(unsigned)));
    // Set even if an allocation above failed; the reset() below clears them again in that case.
    m_lineCapacity = LineStep;
    m_sectionCapacity = SectionStep;
    bool ok = m_text && m_lines && m_sections;
    if (ok && flags != KeepNothing) {
        void* memory = MMemory::alloc(sizeof(SourceLines));
        m_sourceLines = memory ? new (memory) SourceLines : nullptr;
        ok = m_sourceLines != nullptr;
        if (ok) {
            m_sourceLines->keepsRaw = flags == KeepRawLines;
            m_sourceLines->lineNumbers = static_cast<unsigned*>(MMemory::allocArray(LineStep, sizeof(unsigned)));
            ok = m_sourceLines->lineNumbers != nullptr;
        }
    }
    // Stays null after any earlier failure, so the one test below covers all the allocations.
    char* buffer = ok ? static_cast<char*>(MMemory::alloc(LineRoom)) : nullptr;
    if (!buffer) {
        reset();
        return false;
    }

    const qint64 start = file.position();
    char mark[4] = {};
    // Reads at most three characters. A matching mark is left behind, as it would otherwise hide a
    // "[" or a key at the start of the first line.
    if (file.readLine(mark, 4) && std::strcmp(mark, "\xEF\xBB\xBF") == 0) {
        if (m_sourceLines)
            std::memcpy(m_sourceLines->byteOrderMark, mark, 4);
    } else {
        // Back to the position found on entry, not to zero, since the caller may have moved the
        // file before loading.
        file.seek(start, MFile::SeekStart);
    }

    // A line cut at the room continues on the next read: same source line, same raw line.
    bool continuation = false;
    unsigned sourceLine = 0;
    while (ok && file.readLine(buffer, LineRoom)) {
        const std::size_t read = std::strlen(buffer);
        if (m_sourceLines) {
            // Counts from 0, once per source line; later pieces of a cut line keep the number of
            // the first.
            if (!continuation)
                sourceLine = m_sourceLines->physicalLines++;
            // Has to come before the comment is cut off, because that writes into the same buffer.
            if (m_sourceLines->keepsRaw)
                ok = appendRaw(buffer, continuation);
        }
        // A full buffer, 16383 characters, means the line was cut. The length was taken before the
        // comment was removed, otherwise a cut line with a comment would look complete.
        continuation = read == std::size_t(LineRoom - 1);
        // The first ";" ends the line even inside double quotes, so no value can contain one.
        if (char* comment = std::strchr(buffer, ';'))
            *comment = 0;
        const char* begin = buffer;
        while (isBlank(*begin))
            ++begin;
        std::size_t length = std::strlen(begin);
        while (length > 0 && isBlank(begin[length - 1]))
            --length;
        // Blank and comment-only lines are not kept, which is why kept indexes and source line
        // numbers drift apart. The length test also meets what appendLine() needs.
        if (ok && length > 0)
            ok = appendLine(begin, length, sourceLine);
    }
    MMemory::free(buffer);
    if (!ok) {
        reset();
        return false;
    }
    // The language is taken at load time, at most three characters; the fourth byte is never
    // written with anything but zero and ends the string.
    std::strncpy(m_language, g_language, sizeof(m_language) - 1);
    // Section 0 counts as current although its header is not entered. nextSection() straight after
    // a load thus moves to index 1; calling setCurrentSection(-1) first makes it begin at index 0.
    m_section = 0;
    m_cursor = m_sectionStart = 0;
    // True at once when the first kept line is a header; otherwise the lines before the first
    // header can be read as a section without a name.
    m_sectionEnd = isSectionEnd(0);
    return true;
}

bool MTextFile::save(const char* path) const
{
    if (!path || !m_sourceLines || !m_sourceLines->keepsRaw)
        return false;
    QByteArray content(m_sourceLines->byteOrderMark);
    for (unsigned i = 0; i < m_sourceLines->rawCount; ++i) {
        // Every raw line gets a line feed, the last one too, whether or not the source ended with
        // one.
        content += m_sourceLines->rawLines[i];
        content += '\n';
    }
    KV::FileSystemArchive* archive = KV::FileSystemArchive::instance();
    QIODevice* device = archive->openFile(QFile::decodeName(path), QIODevice::WriteOnly);
    if (!device)
        return false;
    if (device->write(content) != content.size()) {
        archive->discardFile(device);
        return false;
    }
    return archive->closeFile(device);
}

bool MTextFile::isSectionEnd(unsigned index) const
{
    // The end of the text counts as a section end, and testing it first keeps line() from
    // returning null here. Kept lines are never empty, so the first character exists.
    return index >= m_lineCount || line(index)[0] == '[';
}

void MTextFile::enterSection(unsigned headerLine)
{
    // An empty section, or a header on the last line, sets m_sectionEnd at once.
    m_sectionStart = m_cursor = headerLine + 1;
    m_sectionEnd = isSectionEnd(m_cursor);
}

bool MTextFile::selectSection(const char* name)
{
    if (m_sectionCount == 0 || !name)
        return false;
    char header[256];
    // 253 characters, two brackets and the terminator fill the 256 bytes exactly; longer names are
    // cut.
    std::snprintf(header, sizeof header, "[%.253s]", name);
    const std::size_t length = std::strlen(header);
    for (unsigned i = 0; i < m_sectionCount; ++i) {
        // The closing bracket is part of the comparison, so "Info" does not find "[Information]".
        // Among sections of the same name the first one wins.
        if (strncasecmp(line(m_sections[i]), header, length) == 0) {
            m_section = int(i);
            enterSection(m_sections[i]);
            return true;
        }
    }
    // Past the last header, so nextSection() returns null and resetSectionParameter() false.
    // m_sectionStart and m_cursor are untouched, so lookups by key still answer from the section
    // entered before; check the result.
    m_section = int(m_sectionCount);
    return false;
}

bool MTextFile::selectSectionLocalized(const char* name)
{
    if (m_language[0]) {
        char localized[256];
        // With the language "en", "Info" is looked up as "[en.Info]" first.
        std::snprintf(localized, sizeof localized, "%s.%s", m_language, name);
        if (selectSection(localized))
            return true;
    }
    return selectSection(name);
}

void MTextFile::setCurrentSection(int index)
{
    // An index out of range is stored without moving the cursor. -1 is useful: the next
    // nextSection() then enters the first section.
    m_section = index;
    if (index >= 0 && unsigned(index) < m_sectionCount)
        enterSection(m_sections[index]);
}

const char* MTextFile::nextSection()
{
    ++m_section;
    if (m_section < 0 || unsigned(m_section) >= m_sectionCount) {
        // Held at the count, so that repeated calls at the end do not push the index further.
        m_section = int(m_sectionCount);
        return nullptr;
    }
    enterSection(m_sections[m_section]);
    return line(m_sections[m_section]);
}

const char* MTextFile::nextSection(const char* prefix)
{
    const std::size_t length = std::strlen(prefix);
    // Compares after the "[", so the prefix is given without a bracket. With no match left, the
    // search ends past the last section.
    while (const char* header = nextSection())
        if (strncasecmp(header + 1, prefix, length) == 0)
            return header;
    return nullptr;
}

unsigned MTextFile::sectionCount(const char* prefix, bool stopAtFirstMismatch)
{
    const std::size_t length = std::strlen(prefix);
    unsigned counted = 0;
    // With headers [A 1], [A 2], [B], [A 3], the first one current and the prefix "A", stopping at
    // the first mismatch gives 1, counting all gives 3.
    const unsigned first = stopAtFirstMismatch ? unsigned(m_section + 1) : 0;
    for (unsigned i = first; i < m_sectionCount; ++i) {
        if (strncasecmp(line(m_sections[i]) + 1, prefix, length) == 0)
            ++counted;
        else if (stopAtFirstMismatch)
            break;
    }
    return counted;
}

bool MTextFile::resetSectionParameter()
{
    if (m_section < 0 || unsigned(m_section) >= m_sectionCount)
        return false;
    // Rewinds to the first line of the current section; the result is false for a section without
    // lines.
    enterSection(m_sections[m_section]);
    return !m_sectionEnd;
}

const char* MTextFile::nextParameter()
{
    if (m_sectionEnd)
        return nullptr;
    const char* text = line(m_cursor);
    ++m_cursor;
    // Worked out in advance, so the next call only has to test the flag.
    m_sectionEnd = isSectionEnd(m_cursor);
    return text;
}

// False means either the end of the section or a line that does not split; the result alone does
// not tell them apart. The buffers are written only on success.
bool MTextFile::nextParameter(char* key, char* value)
{
    const char* text = nextParameter();
    if (!text)
        return false;
    const char* end = text;
    // The cast matters where char is signed: a byte from 128 up would be negative there and pass
    // the test. Such a byte ends the key, and the line is then refused.
    while (*end && !isBlank(*end) && *end != '=' && static_cast<unsigned char>(*end) < 128)
        ++end;
    const char* equals = end;
    while (isBlank(*equals))
        ++equals;
    // Refuses keys with a blank inside: in "a b = 1" the scan stops at "b", not at "=".
    if (end == text || *equals != '=')
        return false;
    const char* valueStart = equals + 1;
    while (isBlank(*valueStart))
        ++valueStart;
    std::snprintf(key, 256, "%.*s", int(end - text < 255 ? end - text : 255), text);
    std::snprintf(value, 256, "%.255s", valueStart);
    return true;
}

// The index must be that of a kept line. The value runs to the end of the line, its trailing
// blanks already trimmed by load(), and is an empty string for "key =".
const char* MTextFile::valueOf(unsigned index, const char* key) const
{
    const char* text = line(index);
    if (!hasKey(text, key))
        return nullptr;
    const char* equals = std::strchr(text + std::strlen(key), '=');
    if (!equals)
        return nullptr;
    ++equals;
    while (isBlank(*equals))
        ++equals;
    return equals;
}

// Gives the first match as a kept line index, not a source line, and leaves the cursor alone.
int MTextFile::findParameter(const char* key) const
{
    for (unsigned i = m_sectionStart; !isSectionEnd(i); ++i)
        if (hasKey(line(i), key))
            return int(i);
    return -1;
}

const char* MTextFile::parameterValueFrom(const char* key, unsigned from)
{
    for (unsigned i = from; !isSectionEnd(i); ++i) {
        if (!hasKey(line(i), key))
            continue;
        // The cursor goes behind the matching line, for nextParameterValue() and foundLineNo(). It
        // moves even if the line turns out to have no "=", in which case the search goes on;
        // without any match it stays.
        m_cursor = i + 1;
        m_sectionEnd = isSectionEnd(m_cursor);
        if (const char* value = valueOf(i, key))
            return value;
    }
    return nullptr;
}

const char* MTextFile::parameterValue(const char* key)
{
    // Starts at the top of the section each time, so the first of several equal keys wins. Called
    // inside a nextParameter() loop it moves that loop's cursor, possibly backwards.
    return parameterValueFrom(key, m_sectionStart);
}

const char* MTextFile::nextParameterValue(const char* key)
{
    if (m_sectionEnd)
        return nullptr;
    return parameterValueFrom(key, m_cursor);
}

bool MTextFile::parameterValueAsBool(const char* key)
{
    const char* value = parameterValue(key);
    // Only a number other than zero is true; a word such as "true" converts to 0 and gives false.
    return value && std::atoi(value) != 0;
}

bool MTextFile::parameterValueAsBool(const char* key, bool defaultValue)
{
    const char* value = parameterValue(key);
    int number = 0;
    // sscanf tells "no number" from 0, so "abc" gives the default while "0" gives false.
    return value && std::sscanf(value, "%d", &number) == 1 ? number != 0 : defaultValue;
}

int MTextFile::parameterValueAsInt(const char* key)
{
    const char* value = parameterValue(key);
    return value ? std::atoi(value) : 0;
}

int MTextFile::parameterValueAsInt(const char* key, int defaultValue)
{
    const char* value = parameterValue(key);
    int number = 0;
    return value && std::sscanf(value, "%d", &number) == 1 ? number : defaultValue;
}

bool MTextFile::parameterValueAsInt(const char* key, int* out)
{
    const char* value = parameterValue(key);
    // The result tells only whether the key has a value: "abc" stores 0 and returns true. Without
    // the key the target is left alone.
    if (!value)
        return false;
    *out = std::atoi(value);
    return true;
}

float MTextFile::parameterValueAsFloat(const char* key)
{
    const char* value = parameterValue(key);
    char* end = nullptr;
    return value ? strToReal32(value, &end) : 0;
}

float MTextFile::parameterValueAsFloat(const char* key, float defaultValue)
{
    const char* value = parameterValue(key);
    return value ? float(strScanReal64(value, defaultValue)) : defaultValue;
}

bool MTextFile::parameterValueAsFloat(const char* key, float* out)
{
    const char* value = parameterValue(key);
    if (!value)
        return false;
    char* end = nullptr;
    *out = strToReal32(value, &end);
    // True because the key was found; end is not examined, so it says nothing about the text
    // having been a number.
    return true;
}

double MTextFile::parameterValueAsDouble(const char* key)
{
    const char* value = parameterValue(key);
    return value ? strToReal64(value) : 0;
}

double MTextFile::parameterValueAsDouble(const char* key, double defaultValue)
{
    const char* value = parameterValue(key);
    return value ? strScanReal64(value, defaultValue) : defaultValue;
}

bool MTextFile::parameterValueAsString(const char* key, char* buffer, std::size_t size)
{
    const char* value = parameterValue(key);
    if (!value || size == 0)
        return false;
    // A value that does not fit is cut to size - 1 characters and still counts as success.
    std::snprintf(buffer, size, "%s", value);
    return true;
}

bool MTextFile::parameterValueAsQuotedString(const char* key, char* buffer, std::size_t size, bool report)
{
    const char* value = parameterValue(key);
    if (!value) {
        if (report)
            MGameSystem::error("Cannot find parameter: %s\n", key);
        return false;
    }
    if (size == 0)
        return false;
    const std::size_t length = std::strlen(value);
    std::snprintf(buffer, size, "%s", value);
    // Puts the closing quote back on a cut value, so that it still counts as quoted. With size 6,
    // "abcdef" in its quotes is copied as a quote and abcd; the d becomes a quote and the result
    // is abc.
    if (length >= size && size > 1 && value[length - 1] == '"')
        buffer[size - 2] = '"';
    // On false the buffer holds the value as it was copied, without quotes around it.
    return expandEscapedString(buffer);
}

bool MTextFile::expandEscapedString(char* text)
{
    const std::size_t length = std::strlen(text);
    if (length < 2 || text[0] != '"' || text[length - 1] != '"')
        return false;
    // Pairs of the letter after the backslash and the character it stands for. Letters not listed
    // stand for themselves, so \q gives q and \x41 gives x41.
    static const char escapes[] = "\"\"''??\\\\a\ab\bf\fn\nr\rt\tv\v";
    char* out = text;
    for (std::size_t i = 1; i < length - 1; ++i) {
        char c = text[i];
        if (c == '\\') {
            // Reads the closing quote at the furthest. The output is never ahead of the input,
            // which makes working in place possible.
            c = text[++i];
            for (const char* e = escapes; *e; e += 2)
                if (*e == c) {
                    c = e[1];
                    break;
                }
        }
        *out++ = c;
    }
    *out = 0;
    return true;
}

int MTextFile::parameterVariadicValue(const char* key, const char* format, ...)
{
    const char* value = parameterValue(key);
    if (!value || !*value || !format || !*format)
        return 0;
    // sscanf takes the decimal point from the locale, so the scope covers the whole scan.
    const CLocaleScope scope;
    va_list arguments;
    va_start(arguments, format);
    int count = 0;
    for (const char* f = format; *f;) {
        if (*f == ',') {
            // The comma must follow the value directly: "1, 2" fits "%i,%i", but "1 , 2" stops
            // after the first number.
            if (*value != ',')
                break;
            ++value;
            ++f;
            continue;
        }
        if (*f != '%')
            break;
        const bool isLong = f[1] == 'l';
        const char conversion = f[isLong ? 2 : 1];
        int consumed = 0;
        int result = 0;
        switch (conversion) {
        case 'c':
            result = std::sscanf(value, "%c%n", va_arg(arguments, char*), &consumed);
            break;
        case 'd':
        case 'i':
            // Both letters scan as decimal: "010" gives 10, not 8.
            result = isLong ? std::sscanf(value, "%ld%n", va_arg(arguments, long*), &consumed)
                            : std::sscanf(value, "%d%n", va_arg(arguments, int*), &consumed);
            break;
        case 'e':
        case 'f':
        case 'g':
            result = isLong ? std::sscanf(value, "%lf%n", va_arg(arguments, double*), &consumed)
                            : std::sscanf(value, "%f%n", va_arg(arguments, float*), &consumed);
            break;
        case 'o':
            result = std::sscanf(value, "%o%n", va_arg(arguments, unsigned*), &consumed);
            break;
        case 's':
            // Needs a buffer of 256 bytes. The word ends only at white space, so it takes commas
            // with it: "a,b" read with "%s,%s" counts 1.
            result = std::sscanf(value, "%255s%n", va_arg(arguments, char*), &consumed);
            break;
        case 'u':
            result = isLong ? std::sscanf(value, "%lu%n", va_arg(arguments, unsigned long*), &consumed)
                            : std::sscanf(value, "%u%n", va_arg(arguments, unsigned*), &consumed);
            break;
        case 'x':
            result = std::sscanf(value, "%x%n", va_arg(arguments, unsigned*), &consumed);
            break;
        default:
            // A mark of its own, apart from what sscanf returns. No argument has been taken for an
            // unknown conversion, so the scan has to stop here; a "%" at the end of the format
            // arrives here too.
            result = -2;
            break;
        }
        if (result == -2)
            break;
        // A value ended early counts nothing, not minus one.
        if (result > 0) {
            count += result;
            value += consumed;
        }
        // Moves on even when nothing was read, so the count does not tell which targets were
        // filled: ",5" with "%i,%i" skips the first, stores 5 in the second and returns 1.
        f += isLong ? 3 : 2;
    }
    va_end(arguments);
    return count;
}

bool MTextFile::setParameterValue(const char* key, const char* format, ...)
{
    if (!m_sourceLines || !m_sourceLines->keepsRaw)
        return false;
    const int index = findParameter(key);
    if (index < 0)
        return false;
    // From kept line to source line, which is the index into the raw lines.
    const unsigned rawIndex = m_sourceLines->lineNumbers[index];
    if (rawIndex >= m_sourceLines->rawCount)
        return false;
    char* raw = m_sourceLines->rawLines[rawIndex];
    const char* equals = std::strchr(raw, '=');
    if (!equals)
        return false;
    const char* valueStart = equals + 1;
    while (isBlank(*valueStart))
        ++valueStart;
    char formatted[RawLineRoom];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(formatted, sizeof formatted, format, arguments);
    va_end(arguments);
    // Blanks between the old value and the comment are dropped: "a = 1 ; note" set to 2 becomes "a
    // = 2; note".
    const char* comment = std::strchr(valueStart, ';');
    // The kept text up to the value, the new value and the comment, within a raw line's room.
    QByteArray replaced = QByteArray(raw, int(valueStart - raw)).left(int(RawLineRoom - 1)) + QByteArray(formatted);
    if (comment)
        replaced += comment;
    // At most 1023 characters remain; the end of the comment is lost first.
    replaced.truncate(int(RawLineRoom - 1));
    auto* copy = static_cast<char*>(MMemory::alloc(std::size_t(replaced.size()) + 1));
    if (!copy)
        return false;
    // The extra byte is the terminator that QByteArray keeps behind its data.
    std::memcpy(copy, replaced.constData(), std::size_t(replaced.size()) + 1);
    // Freed only now: valueStart and comment point into it, and a failed allocation must leave the
    // old line in place.
    MMemory::free(raw);
    m_sourceLines->rawLines[rawIndex] = copy;
    return true;
}

unsigned MTextFile::currentLineNo() const
{
    if (!m_sourceLines || m_lineCount == 0)
        return 0;
    if (m_cursor < m_lineCount)
        return m_sourceLines->lineNumbers[m_cursor];
    // With the cursor behind the last line, the last kept line's number is given. Unlike
    // foundLineNo(), the result is 0-based.
    return m_sourceLines->lineNumbers[m_lineCount - 1];
}

unsigned MTextFile::foundLineNo() const
{
    if (!m_sourceLines || m_cursor == 0 || m_cursor > m_lineCount)
        return 0;
    // The cursor stands one behind the line last found, hence the -1; the +1 turns the stored
    // number into a 1-based one.
    return m_sourceLines->lineNumbers[m_cursor - 1] + 1;
}

} // namespace Engine
