#include "textcodecs.h"

#include "kv/core/ktranslator.h"

#include <QList>
#include <QTextCodec>
#include <QVector>

#include <uchardet/uchardet.h>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace KV {
namespace {

struct CodecInfo
{
    // Kept, so that a row's codec is not looked up by MIB again: Qt walks all its codecs for that.
    QTextCodec* codec;
    int displayGroup;
    int languages;
    QList<QByteArray> names;
};

struct CodecGroup
{
    const char* names;
    int displayGroup;
    int languages;
};

const int s_unknownGroup = 38;

const CodecGroup s_groups[] = {
    {"System", 1, 0},
    {"Windows-1257,CP1257", 2, 39},
    {"Windows-1250,CP1250", 3, 40},
    {"GBK,GB2312,csGBK,CP936,MS936,Windows-936,GB18030,csGB18030", 4, 41},
    {"Big5,Big5-ETen,CP950", 5, 42},
    {"Big5-HKSCS", 5, 43},
    {"Windows-1251,CP1251", 6, 44},
    {"IBM866,CP866,csIBM866,KOI8-R,CP878,csKOI8R", 6, 45},
    {"KOI8-U,csKOI8U", 6, 46},
    {"KOI8-RU", 6, 47},
    {"Windows-1255,CP1255", 7, 57},
    {"Shift_JIS,SJIS,Windows-932,MS932,MS_Kanji,CP93,ISO-2022-JP,JIS7,EUC-JP,UJIS", 8, 48},
    {"Windows-949,MS949,EUC-KR,iso-ir-149,korean,CP949", 9, 49},
    {"ISO-8859-6,ISO-8859-6-I,ASMO-708,ECMA-114,csISOLatinArabic,iso-ir-127,arabic", 10, 50},
    {"Windows-1256,CP1256", 10, 51},
    {"ISO-8859-13,csISOLatin7,iso-ir-179,latin7", 11, 52},
    {"ISO-8859-14,iso-ir-199,iso-celtic,latin8", 13, 53},
    {"ISO-8859-5,csISOLatinCyrillic,cyrillic,iso-ir-144", 14, 54},
    {"ISO-8859-2,csISOLatin2,iso-ir-101,latin2,IBM1111", 16, 55},
    {"ISO-8859-7,ECMA-118,csISOLatinGreek,greek,greek8,iso-ir-126,ELOT_928", 17, 56},
    {"ISO-8859-8,ISO 8859-8-I,csISOLatinHebrew,iso-ir-138,hebrew", 20, 57},
    {"ISO-8859-10,ISO-8859-10:1992,csISOLatin6,iso-ir-157,latin6", 23, 58},
    {"ISO-8859-4,csISOLatin4,iso-ir-110,latin4", 24, 59},
    {"ISO-8859-3,csISOLatin3,iso-ir-109,latin3", 26, 60},
    {"ISO-8859-16,iso-ir-226,latin10", 27, 61},
    {"ISO 8859-11,ISO-8859-11,TIS-620,iso-ir-166,CP874,IBM874,Windows-874,MS874,CP1162,IBM1162", 30, 62},
    {"ISO-8859-9,csISOLatin5,iso-ir-148,latin5,Windows-1254,CP1254", 31, 63},
    {"Windows-1252,ISO-8859-1,csISOLatin1,iso-ir-100,latin1,CP1252,CP819,IBM819,ISO-8859-15,latin9", 32, 64},
    {"Windows-1253,CP1253", 33, 65},
    {"UTF-8,UTF-16,UTF-16LE,UCS-2,UTF-16BE,UTF-32,UTF-32LE,UCS-4,UTF-32BE", 35, 67},
    {"Windows-1258,CP1258", 36, 68},
    {"CP850,IBM850,csPC850Multilingual,csHPRoman8,hp-roman8,roman8,Apple Roman,MacRoman,macintosh", 37, 69},
    {"iscii-bng", 12, 70},
    {"iscii-dev", 15, 71},
    {"iscii-gjr", 18, 72},
    {"iscii-knd", 21, 73},
    {"iscii-mlm", 22, 74},
    {"iscii-ori", 25, 75},
    {"iscii-pnj", 19, 76},
    {"iscii-tlg", 29, 77},
    {"iscii-tml", 28, 66},
    {"TSCII", 34, 66},
};

// Stored as set: it is checked against the list only when used, so that setting it does not
// build the list.
int s_defCodec = 0;

// The names of each group, split once for the whole list: splitting them again for every
// codec took about as long as Qt's lookups of all the codecs.
using GroupNames = QVector<QList<QByteArray>>;

GroupNames splitGroupNames()
{
    GroupNames names;
    names.reserve(int(std::size(s_groups)));
    for (const CodecGroup& group : s_groups)
        names.append(QByteArray(group.names).split(','));
    return names;
}

bool hasName(const QList<QByteArray>& names, const QByteArray& name)
{
    return std::any_of(names.begin(), names.end(),
                       [&](const QByteArray& n) { return qstricmp(n.constData(), name.constData()) == 0; });
}

// The first group that holds one of the names.
const CodecGroup* groupOf(const GroupNames& groupNames, const QList<QByteArray>& names)
{
    for (int group = 0; group < groupNames.size(); ++group) {
        for (const QByteArray& name : names) {
            if (hasName(groupNames.at(group), name))
                return &s_groups[group];
        }
    }
    return nullptr;
}

// Qt's lookups of every codec take milliseconds: the list is made on first use.
QList<CodecInfo> availableCodecs()
{
    const GroupNames groupNames = splitGroupNames();
    QList<CodecInfo> codecs;
    for (int mib : QTextCodec::availableMibs()) {
        QTextCodec* codec = QTextCodec::codecForMib(mib);
        if (!codec)
            continue;
        QList<QByteArray> names{codec->name()};
        names += codec->aliases();
        const CodecGroup* group = groupOf(groupNames, names);
        codecs.append({codec, group ? group->displayGroup : s_unknownGroup,
                       group ? group->languages : s_unknownGroup, names});
    }
    // Stable, so that rows of one group keep Qt's order and indexes stored in configurations
    // and documents name the same encoding from build to build.
    std::stable_sort(codecs.begin(), codecs.end(), [](const CodecInfo& a, const CodecInfo& b) {
        return unsigned(a.displayGroup) < unsigned(b.displayGroup);
    });
    return codecs;
}

// Made once, also when the first reader is a worker thread.
QList<CodecInfo>& codecList()
{
    static QList<CodecInfo> codecs = availableCodecs();
    return codecs;
}

QTextCodec* codecAt(int index)
{
    return TextCodecs::isValid(index) ? codecList().at(index).codec : nullptr;
}

// uchardet names Korean Windows text "UHC", a name Qt does not know.
QTextCodec* codecForDetectedName(const char* charset)
{
    return QTextCodec::codecForName(qstricmp(charset, "UHC") == 0 ? "windows-949" : charset);
}

QTextCodec* detectedCharset(const QByteArray& data)
{
    uchardet_t detector = uchardet_new();
    QTextCodec* codec = nullptr;
    if (uchardet_handle_data(detector, data.constData(), size_t(data.size())) == 0) {
        uchardet_data_end(detector);
        const char* charset = uchardet_get_charset(detector);
        if (charset && *charset)
            codec = codecForDetectedName(charset);
    }
    uchardet_delete(detector);
    return codec;
}

// A byte that no character of the file's encoding stands for is kept as a lone low
// surrogate, U+DC00 plus the byte, which no decoder produces, and written back as that byte.
const ushort s_escapeBase = 0xDC00;
const int s_longestCharacter = 4;

// Whether the code unit at `c` stands for an undecodable byte: in the escape range and not
// the low half of a surrogate pair (a character outside the basic plane).
bool isEscapeAt(const QChar* begin, const QChar* c)
{
    return (c->unicode() & 0xFF00) == s_escapeBase && !(c != begin && (c - 1)->isHighSurrogate());
}

// The first escaped byte at or after `c`, or `end`.
const QChar* nextEscape(const QChar* begin, const QChar* c, const QChar* end)
{
    while (c != end && !isEscapeAt(begin, c))
        ++c;
    return c;
}

// UTF-16 and UTF-32 text cannot carry escaped bytes between its code units.
bool isWide(const QTextCodec* codec)
{
    const int mib = codec->mibEnum();
    return (mib >= 1013 && mib <= 1015) || (mib >= 1017 && mib <= 1019);
}

QString decoded(QTextCodec* codec, const char* bytes, int size)
{
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    return codec->toUnicode(bytes, size, &state);
}

QByteArray encoded(QTextCodec* codec, const QChar* text, int size, QTextCodec::ConverterState* state)
{
    return codec->fromUnicode(text, size, state);
}

bool roundTrips(QTextCodec* codec, const QString& text, const char* bytes, int size)
{
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    const QByteArray back = encoded(codec, text.constData(), text.size(), &state);
    return back.size() == size && memcmp(back.constData(), bytes, size_t(size)) == 0;
}

// ESC, '~' and '+' can open a shift sequence (ISO-2022, HZ, UTF-7).
bool opensShift(uchar byte)
{
    return byte == 0x1b || byte == '~' || byte == '+';
}

// Whether every ASCII byte that opens no shift sequence stands for itself.
bool keepsAscii(QTextCodec* codec)
{
    QByteArray ascii;
    for (int byte = 0; byte < 0x80; ++byte) {
        if (!opensShift(uchar(byte)))
            ascii += char(byte);
    }
    const QString text = decoded(codec, ascii.constData(), ascii.size());
    return text == QLatin1String(ascii) && roundTrips(codec, text, ascii.constData(), ascii.size());
}

// The characters of the shortest run of bytes at `bytes` that encode back to those bytes;
// null when no run does.
QString firstCharacter(QTextCodec* codec, const char* bytes, int size, int* length)
{
    for (*length = 1; *length <= qMin(size, s_longestCharacter); ++*length) {
        const QString part = decoded(codec, bytes, *length);
        if (!part.isEmpty() && roundTrips(codec, part, bytes, *length))
            return part;
    }
    return QString();
}

// Decodes a line character by character: the shortest run of bytes that gives characters
// which encode back to the same bytes, or else one escaped byte.
void appendCharacters(QString& text, QTextCodec* codec, bool ascii, const char* bytes, int size)
{
    int at = 0;
    while (at < size) {
        const uchar byte = uchar(bytes[at]);
        if (ascii && byte < 0x80 && !opensShift(byte)) {
            text += QLatin1Char(char(byte));
            ++at;
            continue;
        }
        int length = 0;
        const QString part = firstCharacter(codec, bytes + at, size - at, &length);
        if (part.isNull()) {
            text += QChar(ushort(s_escapeBase | byte));
            length = 1;
        }
        text += part;
        at += length;
    }
}

// Line by line, so that only the lines with bytes outside the encoding (another code page,
// stray bytes) pay for the character by character walk.
QString decodedByLines(QTextCodec* codec, const QString& whole, const char* bytes, int size)
{
    const bool ascii = keepsAscii(codec);
    QString text;
    text.reserve(whole.size());
    for (int start = 0; start < size;) {
        const char* feed = static_cast<const char*>(memchr(bytes + start, '\n', size_t(size - start)));
        const int end = feed ? int(feed - bytes) + 1 : size;
        const QString line = decoded(codec, bytes + start, end - start);
        if (roundTrips(codec, line, bytes + start, end - start))
            text += line;
        else
            appendCharacters(text, codec, ascii, bytes + start, end - start);
        start = end;
    }
    return text;
}

// The double-byte encodings of the registry, in its order. The detector takes short or
// mixed legacy text for the wrong one of them (GBK for Shift-JIS, a few bytes for UTF-8),
// and the wrong one swallows the ASCII byte after a lead byte, a header's closing "]".
const char* const s_doubleByteCodecs[] = {"GBK", "Big5", "Shift_JIS", "windows-949"};

// UTF-8 or one of the double-byte encodings: those the detector confuses. A single-byte
// encoding that loses a stray byte keeps it escaped instead.
bool isMultiByte(const QTextCodec* codec)
{
    if (codec->mibEnum() == 106)
        return true;
    return std::any_of(std::begin(s_doubleByteCodecs), std::end(s_doubleByteCodecs),
                       [&](const char* name) { return QTextCodec::codecForName(name) == codec; });
}

// The first double-byte encoding other than `codec` that reads `bytes` back unchanged.
QTextCodec* losslessDoubleByteCodec(const QTextCodec* codec, const char* bytes, int size, QString* text)
{
    if (!isMultiByte(codec))
        return nullptr;
    for (const char* name : s_doubleByteCodecs) {
        QTextCodec* other = QTextCodec::codecForName(name);
        if (!other || other == codec)
            continue;
        *text = decoded(other, bytes, size);
        if (roundTrips(other, *text, bytes, size))
            return other;
    }
    return nullptr;
}

// Decodes `data` after `skipped` bytes without losing one. A detected encoding that cannot
// read the bytes back gives way to a double-byte one that can; `*codec` is the one used.
QString decodedWithoutLoss(QTextCodec** codec, bool detected, const QByteArray& data, int skipped)
{
    const char* bytes = data.constData() + skipped;
    const int size = data.size() - skipped;
    const QString whole = decoded(*codec, bytes, size);
    if (roundTrips(*codec, whole, bytes, size))
        return whole;
    if (detected) {
        QString text;
        if (QTextCodec* other = losslessDoubleByteCodec(*codec, bytes, size, &text)) {
            *codec = other;
            return text;
        }
    }
    return decodedByLines(*codec, whole, bytes, size);
}

bool isValidUtf8(const QByteArray& data)
{
    QTextCodec::ConverterState state;
    QTextCodec::codecForMib(106)->toUnicode(data.constData(), data.size(), &state);
    return state.invalidChars == 0 && state.remainingChars == 0;
}

} // namespace

void TextCodecs::initialize()
{
    codecList() = availableCodecs();
}

int TextCodecs::count()
{
    return codecList().size();
}

bool TextCodecs::isValid(int index)
{
    return index >= 0 && index < count();
}

int TextCodecs::index(const char* name)
{
    const QList<CodecInfo>& codecs = codecList();
    for (int row = 0; row < codecs.size(); ++row) {
        for (const QByteArray& n : codecs.at(row).names) {
            if (qstricmp(n.constData(), name) == 0)
                return row;
        }
    }
    return 0;
}

QString TextCodecs::name(int index)
{
    return isValid(index) ? QString::fromLatin1(codecList().at(index).names.first()) : QString();
}

QString TextCodecs::displayName(int index)
{
    return isValid(index) ? KTranslator::instance()->trText(unsigned(codecList().at(index).displayGroup)) : QString();
}

QString TextCodecs::languages(int index)
{
    return isValid(index) ? KTranslator::instance()->trText(unsigned(codecList().at(index).languages)) : QString();
}

QString TextCodecs::aliases(int index)
{
    return isValid(index) ? QString::fromLatin1(codecList().at(index).names.join(", ")) : QString();
}

void TextCodecs::setDefaultCodec(int index)
{
    s_defCodec = index;
}

int TextCodecs::defaultCodec()
{
    return isValid(s_defCodec) ? s_defCodec : 0;
}

QTextCodec* TextCodecs::get(const QByteArray& data)
{
    if (QTextCodec* codec = QTextCodec::codecForUtfText(data, nullptr))
        return codec;
    if (QTextCodec* codec = detectedCharset(data))
        return codec;
    if (isValidUtf8(data))
        return QTextCodec::codecForMib(106);
    if (s_defCodec > 0) {
        if (QTextCodec* codec = codecAt(s_defCodec))
            return codec;
    }
    return QTextCodec::codecForLocale();
}

QString TextCodecs::stringFromData(const QByteArray& data, int* index)
{
    QTextCodec* codec = codecAt(*index);
    const bool detected = !codec && !hasByteOrderMark(data);
    if (!codec)
        codec = get(data);
    if (isWide(codec)) {
        *index = TextCodecs::index(codec->name().constData());
        return codec->toUnicode(data);
    }
    // The UTF-8 mark is not part of the text; the document writes it back on its own.
    const bool mark = codec->mibEnum() == 106 && data.startsWith("\xef\xbb\xbf");
    const QString text = decodedWithoutLoss(&codec, detected, data, mark ? 3 : 0);
    *index = TextCodecs::index(codec->name().constData());
    return text;
}

QByteArray TextCodecs::stringToData(const QString& text, int index)
{
    return stringToData(text, index, false);
}

QByteArray TextCodecs::stringToData(const QString& text, int index, bool byteOrderMark)
{
    QTextCodec* codec = codecAt(index);
    if (!codec)
        codec = QTextCodec::codecForMib(106);
    // Qt's UTF-16 and UTF-32 codecs add a mark of their own unless told not to.
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    const QString marked = byteOrderMark ? QChar(QChar::ByteOrderMark) + text : text;
    const QChar* c = marked.constData();
    const QChar* end = c + marked.size();
    const QChar* begin = c;
    if (isWide(codec) || nextEscape(begin, c, end) == end)
        return encoded(codec, c, marked.size(), &state);
    QByteArray bytes;
    bytes.reserve(marked.size());
    while (c != end) {
        const QChar* run = nextEscape(begin, c, end);
        bytes += encoded(codec, c, int(run - c), &state);
        for (c = run; c != end && isEscapeAt(begin, c); ++c)
            bytes += char(c->unicode() & 0xFF);
    }
    return bytes;
}

bool TextCodecs::hasByteOrderMark(const QByteArray& data)
{
    return QTextCodec::codecForUtfText(data, nullptr) != nullptr;
}

} // namespace KV
