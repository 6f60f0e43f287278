/*
 * Computes a palette effect, writes it as controller text and reads it from XML templates. The
 * three share the same value fields, in which 256 stands for a factor of one in mul and color.
 * readTemplate fills them from the elements inside "palfx" and ends with clamp(), which brings
 * them into the ranges that apply() can work with, above all a period of at least 1.
 */
#include "palfxeffect.h"

#include <QIODevice>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>

namespace {

const char* const channelNames[] = {"red", "green", "blue"};

// A missing attribute gives the fallback, but one that is no number gives 0, as toInt() does on
// failure.
int attribute(const QXmlStreamAttributes& attributes, const char* name, int missing)
{
    const QLatin1String key(name);
    return attributes.hasAttribute(key) ? attributes.value(key).toInt() : missing;
}

void readChannels(const QXmlStreamAttributes& attributes, int (&values)[3], int missing)
{
    for (int c = 0; c < 3; ++c)
        values[c] = attribute(attributes, channelNames[c], missing);
}

int channel(const KV::RGBA& entry, int c)
{
    return c == 0 ? entry.red : c == 1 ? entry.green : entry.blue;
}

} // namespace

void PalFXEffect::apply(const KV::RGBA (&base)[256], KV::RGBA (&out)[256], int tick) const
{
    // The period must not be 0: the quotient would be no finite number, nor would the sine. With
    // period 60, tick 15 gives 1 and tick 45 gives -1.
    const double s = std::sin(double(tick) * 6.283185307179586 / double(period));
    for (int i = 0; i < 256; ++i) {
        const KV::RGBA& entry = base[i];
        const int avg = (entry.red + entry.green + entry.blue) / 3;
        std::uint8_t result[3];
        for (int c = 0; c < 3; ++c) {
            // Moves each channel from the entry's grey towards its own value: color 0 leaves the
            // grey, 256 the full colour. For 200, 100, 60 the grey is 120, and color 128 gives
            // 160, 110, 90.
            int value = std::clamp(avg + (color * (channel(entry, c) - avg)) / 256, 0, 255);
            if (invert)
                value = 255 - value;
            // The sum is scaled by mul / 256 after add and sine. Inverted, 160 becomes 95; with
            // add 32, no sine and mul 512, that makes (95 + 32) * 2 = 254. Results outside 0 to
            // 255 are cut off.
            const double mixed = (double(value + add[c]) + sine[c] * s) * mul[c] * 0.00390625;
            result[c] = std::uint8_t(std::clamp(int(std::trunc(mixed)), 0, 255));
        }
        out[i] = KV::RGBA{result[0], result[1], result[2], entry.alpha};
    }
}

// Each arg() fills the lowest marker left, so the calls must keep the markers' order. The period
// is the fourth value of sinadd; trigger1 and time are left blank.
QString PalFXEffect::controllerText() const
{
    return QStringLiteral("[State 0, PalFXWiz]\n"
                          "type = PalFX\n"
                          "trigger1 = \n"
                          "time = \n"
                          "add = %1,%2,%3\n"
                          "mul = %4,%5,%6\n"
                          "sinadd = %7,%8,%9,%10\n"
                          "invertall = %11\n"
                          "color = %12\n")
        .arg(add[0])
        .arg(add[1])
        .arg(add[2])
        .arg(mul[0])
        .arg(mul[1])
        .arg(mul[2])
        .arg(sine[0])
        .arg(sine[1])
        .arg(sine[2])
        .arg(period)
        .arg(invert ? 1 : 0)
        .arg(color);
}

PalFXEffect::ReadResult PalFXEffect::readTemplate(QIODevice& device)
{
    QXmlStreamReader xml(&device);
    xml.setNamespaceProcessing(false);
    // Open elements counted from "palfx" on, 0 outside it. For a palfx holding one add it runs 1,
    // 2, 1, 0, so elements after the closing tag are skipped again.
    int depthInside = 0;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement && depthInside > 0) {
            --depthInside;
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (depthInside > 0)
            ++depthInside;
        const QStringRef name = xml.qualifiedName();
        if (name == QLatin1String("palfx")) {
            depthInside = std::max(depthInside, 1);
            continue;
        }
        if (depthInside == 0)
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        // An element resets the channels it doesn't name to their neutral value: an add with just
        // red="40" gives 40, 0, 0.
        if (name == QLatin1String("add")) {
            readChannels(attributes, add, 0);
        } else if (name == QLatin1String("mul")) {
            readChannels(attributes, mul, 256);
        } else if (name == QLatin1String("sin")) {
            readChannels(attributes, sine, 0);
            period = attribute(attributes, "period", 1);
        } else if (name == QLatin1String("color")) {
            color = attribute(attributes, "value", 256);
        } else if (name == QLatin1String("invert")) {
            // The element alone switches inversion on; with a value, just the exact text "true"
            // does, so "1" reads as off.
            invert = !attributes.hasAttribute(QLatin1String("value"))
                     || attributes.value(QLatin1String("value")) == QLatin1String("true");
        }
    }
    // Also runs after an XML error, so that the values read up to it are within range too.
    clamp();
    ReadResult result;
    if (xml.hasError()) {
        result.message = xml.errorString();
        result.line = xml.lineNumber();
        result.column = xml.columnNumber();
    }
    return result;
}

void PalFXEffect::clamp()
{
    for (int c = 0; c < 3; ++c) {
        add[c] = std::clamp(add[c], -256, 256);
        mul[c] = std::clamp(mul[c], -512, 512);
        sine[c] = std::clamp(sine[c], -256, 256);
    }
    period = std::clamp(period, 1, 65535);
    color = std::clamp(color, 0, 256);
}
