#include "textcodecs.h"

#include "kv/core/ktranslator.h"

#include <QList>
#include <QTextCodec>

#include <uchardet/uchardet.h>

#include <algorithm>

namespace KV {
namespace {

struct CodecInfo
{
    int mib;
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

QList<CodecInfo> s_codecs;
int s_defCodec = 0;

bool groupHasName(const CodecGroup& group, const QByteArray& name)
{
    const QList<QByteArray> names = QByteArray(group.names).split(',');
    return std::any_of(names.begin(), names.end(),
                       [&](const QByteArray& n) { return qstricmp(n.constData(), name.constData()) == 0; });
}

const CodecGroup* groupOf(const QList<QByteArray>& names)
{
    for (const CodecGroup& group : s_groups) {
        for (const QByteArray& name : names) {
            if (groupHasName(group, name))
                return &group;
        }
    }
    return nullptr;
}

QTextCodec* codecAt(int index)
{
    return TextCodecs::isValid(index) ? QTextCodec::codecForMib(s_codecs.at(index).mib) : nullptr;
}

QTextCodec* detectedCharset(const QByteArray& data)
{
    uchardet_t detector = uchardet_new();
    QTextCodec* codec = nullptr;
    if (uchardet_handle_data(detector, data.constData(), size_t(data.size())) == 0) {
        uchardet_data_end(detector);
        const char* charset = uchardet_get_charset(detector);
        if (charset && *charset)
            codec = QTextCodec::codecForName(charset);
    }
    uchardet_delete(detector);
    return codec;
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
    s_codecs.clear();
    for (int mib : QTextCodec::availableMibs()) {
        QTextCodec* codec = QTextCodec::codecForMib(mib);
        if (!codec)
            continue;
        QList<QByteArray> names{codec->name()};
        names += codec->aliases();
        const CodecGroup* group = groupOf(names);
        s_codecs.append({mib, group ? group->displayGroup : s_unknownGroup,
                         group ? group->languages : s_unknownGroup, names});
    }
    // Stable, so that rows of one group keep Qt's order and indexes stored in configurations
    // and documents name the same encoding from build to build.
    std::stable_sort(s_codecs.begin(), s_codecs.end(), [](const CodecInfo& a, const CodecInfo& b) {
        return unsigned(a.displayGroup) < unsigned(b.displayGroup);
    });
    if (!isValid(s_defCodec))
        s_defCodec = 0;
}

int TextCodecs::count()
{
    return s_codecs.size();
}

bool TextCodecs::isValid(int index)
{
    return index >= 0 && index < s_codecs.size();
}

int TextCodecs::index(const char* name)
{
    for (int row = 0; row < s_codecs.size(); ++row) {
        for (const QByteArray& n : s_codecs.at(row).names) {
            if (qstricmp(n.constData(), name) == 0)
                return row;
        }
    }
    return 0;
}

QString TextCodecs::name(int index)
{
    return isValid(index) ? QString::fromLatin1(s_codecs.at(index).names.first()) : QString();
}

QString TextCodecs::displayName(int index)
{
    return isValid(index) ? KTranslator::instance()->trText(unsigned(s_codecs.at(index).displayGroup)) : QString();
}

QString TextCodecs::languages(int index)
{
    return isValid(index) ? KTranslator::instance()->trText(unsigned(s_codecs.at(index).languages)) : QString();
}

QString TextCodecs::aliases(int index)
{
    return isValid(index) ? QString::fromLatin1(s_codecs.at(index).names.join(", ")) : QString();
}

void TextCodecs::setDefaultCodec(int index)
{
    s_defCodec = isValid(index) ? index : 0;
}

int TextCodecs::defaultCodec()
{
    return s_defCodec;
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
    if (!codec)
        codec = get(data);
    *index = TextCodecs::index(codec->name().constData());
    return codec->toUnicode(data);
}

QByteArray TextCodecs::stringToData(const QString& text, int index)
{
    QTextCodec* codec = codecAt(index);
    if (!codec)
        codec = QTextCodec::codecForMib(106);
    return codec->fromUnicode(text);
}

QByteArray TextCodecs::stringToData(const QString& text, int index, bool byteOrderMark)
{
    QTextCodec* codec = codecAt(index);
    if (!codec)
        codec = QTextCodec::codecForMib(106);
    // Qt's UTF-16 and UTF-32 codecs add a mark of their own unless told not to.
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    const QString marked = byteOrderMark ? QChar(QChar::ByteOrderMark) + text : text;
    return codec->fromUnicode(marked.constData(), marked.size(), &state);
}

bool TextCodecs::hasByteOrderMark(const QByteArray& data)
{
    return QTextCodec::codecForUtfText(data, nullptr) != nullptr;
}

} // namespace KV
