#pragma once

#include "mugenglobal.h"

#include <cstddef>

namespace Engine {

class MFile;

// The reader of every definition text of the emulator. load() reads a whole file into
// trimmed lines without ";" comments and indexes its "[Name]" section headers; the queries
// then answer for one current section at a time. Keys compare ignoring case; numbers read
// in the C locale. With load flag 1 every kept line knows its 0-based source line, with 2
// the raw lines are kept as well so that values can be rewritten and the file saved.
class MTextFile
{
public:
    enum LoadFlags : int { KeepNothing = 0, KeepLineNumbers = 1, KeepRawLines = 2 };

    MTextFile();
    ~MTextFile();
    MTextFile(const MTextFile&) = delete;
    MTextFile& operator=(const MTextFile&) = delete;

    // A reader on the heap with one reference; release() drops one and frees the reader
    // with the last.
    static MTextFile* create();
    void addReference() { ++m_refCount; }
    void release();
    void finalize();

    // Reads the file from its position; false (the reader empty) when memory runs out.
    bool load(MFile& file, int flags);
    // Writes the raw lines back (the byte-order mark first when one was read), replacing
    // the file in one step; true only when all of it was written. Needs load flag 2.
    bool save(const char* path) const;

    unsigned lineCount() const { return m_lineCount; }
    unsigned sectionCount() const { return m_sectionCount; }
    // The kept line, or null.
    const char* line(unsigned index) const;
    // The 0-based source line of a kept line; 0 without line numbers.
    unsigned lineNumber(unsigned index) const;

    bool selectSection(const char* name);
    // "<language>.<name>" first when a language code is set, then the name.
    bool selectSectionLocalized(const char* name);
    void setCurrentSection(int index);
    // The next section's header line, or null after the last.
    const char* nextSection();
    // The same, skipping sections whose name does not begin with the prefix.
    const char* nextSection(const char* prefix);
    // Sections whose name begins with the prefix: all of them, or with stopAtFirstMismatch
    // those right after the current one; the current section is kept.
    unsigned sectionCount(const char* prefix, bool stopAtFirstMismatch);
    bool resetSectionParameter();

    // The next line of the current section, or null at its end.
    const char* nextParameter();
    // The next line split into key and value (256-byte buffers); false for a line without
    // a key or "=" (the cursor moves on all the same).
    bool nextParameter(char* key, char* value);
    int findParameter(const char* key) const;
    const char* parameterValue(const char* key);
    const char* parameterValueFrom(const char* key, unsigned line);
    const char* nextParameterValue(const char* key);

    bool parameterValueAsBool(const char* key);
    bool parameterValueAsBool(const char* key, bool defaultValue);
    int parameterValueAsInt(const char* key);
    int parameterValueAsInt(const char* key, int defaultValue);
    bool parameterValueAsInt(const char* key, int* out);
    float parameterValueAsFloat(const char* key);
    float parameterValueAsFloat(const char* key, float defaultValue);
    bool parameterValueAsFloat(const char* key, float* out);
    double parameterValueAsDouble(const char* key);
    double parameterValueAsDouble(const char* key, double defaultValue);
    bool parameterValueAsString(const char* key, char* buffer, std::size_t size);
    bool parameterValueAsQuotedString(const char* key, char* buffer, std::size_t size, bool report);
    // Scans the key's value with a small format of conversions and commas ("%i,%i", "%f,%f",
    // "%s" reads a word of at most 255 characters); the number of values read.
    int parameterVariadicValue(const char* key, const char* format, ...);
    // Rewrites the key's value in its raw line, keeping the text up to "=" and the comment;
    // the kept line stays as it was. Needs load flag 2.
    bool setParameterValue(const char* key, const char* format, ...) __attribute__((format(printf, 3, 4)));
    // The source line at the cursor; 0 without line numbers.
    unsigned currentLineNo() const;
    // The 1-based source line of the line just found or read (the section header after a
    // section change); 0 without line numbers or before any.
    unsigned foundLineNo() const;

    // A text in double quotes turned into its content with C escapes, in place; false (the
    // text as it was) for any other text.
    static bool expandEscapedString(char* text);

private:
    struct SourceLines;

    void reset();
    bool appendLine(const char* text, std::size_t length, unsigned sourceLine);
    bool appendRaw(const char* text, bool continuation);
    bool isSectionEnd(unsigned index) const;
    void enterSection(unsigned headerLine);
    const char* valueOf(unsigned index, const char* key) const;

    int m_refCount = 1;
    char* m_text = nullptr;
    std::size_t m_textSize = 0;
    std::size_t m_textCapacity = 0;
    int m_size = 0;
    unsigned m_sectionStart = 0;
    unsigned m_cursor = 0;
    int m_section = 0;
    bool m_sectionEnd = false;
    char m_language[4] = {};
    // Offsets into m_text, so that the block may grow.
    std::size_t* m_lines = nullptr;
    unsigned m_lineCount = 0;
    unsigned m_lineCapacity = 0;
    unsigned* m_sections = nullptr;
    unsigned m_sectionCount = 0;
    unsigned m_sectionCapacity = 0;
    SourceLines* m_sourceLines = nullptr;
};

} // namespace Engine
