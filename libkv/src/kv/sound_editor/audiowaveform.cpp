/*
 * Reduces the visible part of a sample to one slot per screen column and channel, then paints from
 * those slots. Changes of width, offset, zoom, preview scale or sample lead to recompute(), which
 * splits the view around a scaled selection and fills the columns through updateRegion(). A slot
 * holds either a float or a packed pair of extremes, and a bit per column says which, so readers
 * must ask isMinMax() first.
 */
#include "audiowaveform.h"
#include "kv/sound_editor/audiodata.h"
#include "kv/sound_editor/resample.h"

#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace KV {

namespace {

// 1.0 would give 32768, one more than 16 bits hold, so it is kept as 32767; -1.0 fits exactly.
qint16 packed(float value)
{
    return qint16(std::clamp<qint64>(qint64(value * 32768.0), -32768, 32767));
}

int rounded(double value)
{
    return int(std::lround(value));
}

} // namespace

// Keeps a reference, so data must outlive this object. No columns exist yet, as the screen width
// is still 0.
AudioWaveform::AudioWaveform(const AudioData& data)
    : m_data(data)
{
    m_extremes.build(data.sample());
    connect(&data, &AudioData::sampleChanged, this, &AudioWaveform::update);
}

// One bit per column, 32 to a word: column 37 is bit 5 of word 1. Columns outside the cache answer
// false.
bool AudioWaveform::isMinMax(unsigned column) const
{
    return column < m_columnCount && (m_minMaxColumns[int(column / 32)] >> (column % 32) & 1u);
}

// Slots lie channel after channel, so the column count is the stride between channels.
float AudioWaveform::value(unsigned channel, unsigned column) const
{
    return m_columns[int(channel * m_columnCount + column)];
}

// The least value sits in the low half of the slot, the greatest in the high half; the qint16 cast
// brings the sign back.
float AudioWaveform::minimum(unsigned channel, unsigned column) const
{
    return qint16(entry(channel, column) & 0xFFFFu) / 32768.0f;
}

float AudioWaveform::maximum(unsigned channel, unsigned column) const
{
    return qint16(entry(channel, column) >> 16) / 32768.0f;
}

// Copies the slot's bits, since a packed pair means nothing as a float and a pointer cast would
// break the aliasing rules.
quint32 AudioWaveform::entry(unsigned channel, unsigned column) const
{
    quint32 bits;
    std::memcpy(&bits, &m_columns[int(channel * m_columnCount + column)], sizeof bits);
    return bits;
}

void AudioWaveform::setScreenWidth(unsigned width)
{
    if (width == m_screenWidth)
        return;
    m_screenWidth = width;
    recompute();
}

void AudioWaveform::setOffset(unsigned offset)
{
    // The inner max keeps an empty sample from wrapping 0 - 1 round to a huge offset.
    offset = std::min(offset, std::max(m_data.frameCount(), 1u) - 1);
    if (offset == m_offset)
        return;
    m_offset = offset;
    recompute();
}

void AudioWaveform::setPixelsPerSample(double pixels)
{
    // Written as a negation so that NaN is refused too.
    if (!(pixels > 0) || !std::isfinite(pixels) || pixels == m_pixelsPerSample)
        return;
    m_pixelsPerSample = pixels;
    m_samplesPerPixel = 1 / pixels;
    recompute();
}

void AudioWaveform::setSelectionScale(QPointF scale)
{
    const double x = std::max(scale.x(), 0.0);
    if (qFuzzyCompare(x, m_selectionScale.x()) && qFuzzyCompare(scale.y(), m_selectionScale.y()))
        return;
    m_selectionScale = QPointF(x, scale.y());
    // Without selected frames the scale has nothing to act on, so the columns stay valid.
    if (m_data.selectionStart() != m_data.selectionEnd())
        recompute();
}

// The summary comes first because recompute() reads the extremes from it.
void AudioWaveform::update()
{
    m_extremes.build(m_data.sample());
    recompute();
}

// Sizes the cache, clears it and fills it from the left. With a preview scale the view becomes
// three regions: before, inside and after the selection. Each starts at the column where the one
// before ended, so a stretched selection pushes the rest to the right.
void AudioWaveform::recompute()
{
    const SoundSample& sample = m_data.sample();
    const unsigned channels = sample.info.channels;
    if (sample.data.isEmpty() || m_data.frameSize() == 0) {
        m_columns.clear();
        m_minMaxColumns.clear();
        m_columnCount = 0;
        emit changed();
        return;
    }
    const double visible = (double(m_data.frameCount()) - m_offset) * m_pixelsPerSample;
    // Columns stop where the sound does: 1000 frames from offset 200 at half a pixel each need
    // 400, or the screen width if that is less.
    m_columnCount = unsigned(std::clamp(visible, 0.0, double(m_screenWidth)));
    m_columns.fill(0, int(m_columnCount * channels));
    m_minMaxColumns.fill(0, int(m_columnCount / 32 + 1));
    // The frame at the right edge, which may lie beyond the sound; capped so that the cast to
    // unsigned stays defined at extreme zooms.
    const unsigned end = unsigned(std::min(m_screenWidth * m_samplesPerPixel + m_offset,
                                           double(std::numeric_limits<unsigned>::max())));
    unsigned from, to;
    m_data.getSelection(from, to);
    // Cuts the selection to the visible frames; if none remain, the plain branch below runs.
    from = std::max(from, m_offset);
    to = std::min(to, end);
    if (from < to && (m_selectionScale.x() != 1 || m_selectionScale.y() != 1)) {
        unsigned column = updateRegion(0, m_offset, from, QPointF(1, 1));
        column = updateRegion(column, from, to, m_selectionScale);
        column = updateRegion(column, to, end, QPointF(1, 1));
        // A shrunken selection can leave columns over at the right. Shrinking the count changes
        // the stride, so later channels move down first: from 100 to 80 columns, channel 1 goes
        // from slot 100 to slot 80.
        if (column < m_columnCount) {
            for (unsigned c = 1; c < channels; ++c)
                std::copy_n(m_columns.constData() + c * m_columnCount, column, m_columns.data() + c * column);
            m_columnCount = column;
            m_columns.resize(int(column * channels));
        }
    } else {
        updateRegion(0, m_offset, end, QPointF(1, 1));
    }
    emit changed();
}

unsigned AudioWaveform::updateRegion(unsigned startColumn, unsigned first, unsigned last, QPointF scale)
{
    // Regions without frames take no columns. A scale of 0 makes the selection vanish and must not
    // reach the division below.
    if (first >= last || scale.x() == 0)
        return startColumn;
    const SoundSample& sample = m_data.sample();
    const unsigned channels = sample.info.channels;
    const unsigned frames = m_data.frameCount();
    // Frames per column after stretching: 10 frames per pixel at scale 2 become 5, so 100 frames
    // fill 20 columns instead of 10.
    const double spc = m_samplesPerPixel / scale.x();
    const double count = std::round((double(last) - first) * scale.x() * m_pixelsPerSample);
    const unsigned endColumn = unsigned(std::min(startColumn + count, double(std::numeric_limits<unsigned>::max())));
    // Writing stops at the cache's end, while the uncut endColumn is returned so that the caller
    // can place the next region.
    const unsigned stop = std::min(endColumn, m_columnCount);
    for (unsigned c = startColumn; c < stop; ++c) {
        const double pos = first + (c - startColumn) * spc;
        const unsigned w = unsigned(pos);
        if (spc > 1) {
            const double e = std::ceil(pos + spc);
            if (e - w < 2) {
                for (unsigned ch = 0; ch < channels; ++ch)
                    setValue(ch, c, frameValue(w, ch, scale.y()));
                continue;
            }
            for (unsigned ch = 0; ch < channels; ++ch) {
                // Starts inverted, so that min <= max below shows that values were found.
                float min = 1, max = -1;
                m_extremes.widen(sample, ch, w, unsigned(std::min(e, double(frames))), min, max);
                if (min <= max) {
                    min = std::clamp(float(min * scale.y()), -1.0f, 1.0f);
                    max = std::clamp(float(max * scale.y()), -1.0f, 1.0f);
                    // A negative amplitude scale turns the least value into the greatest.
                    if (min > max)
                        std::swap(min, max);
                }
                setMinMax(ch, c, min, max);
            }
            // Marks the slots of this column as packed pairs, for every channel at once.
            m_minMaxColumns[int(c / 32)] |= 1u << (c % 32);
        } else {
            // Fewer than two frames per column: the value is blended between neighbouring frames,
            // t being the way from one to the next.
            const double t = pos - w;
            for (unsigned ch = 0; ch < channels; ++ch) {
                const float a = frameValue(w, ch, scale.y());
                if (t == 0) {
                    setValue(ch, c, a);
                    continue;
                }
                // Past the last frame this is 0, so the curve runs out to the centre line.
                const float b = frameValue(w + 1, ch, scale.y());
                // The nested blends amount to a + (b - a) * (3t² - 2t³), which is flat at both
                // frames. From 0 to 1, t = 0.25 gives 0.15625 where a straight line would give
                // 0.25.
                const double f = a + (b - a) * t;
                const double g = a + (f - a) * t;
                setValue(ch, c, float(g + (f + (b - f) * t - g) * t));
            }
        }
    }
    return endColumn;
}

float AudioWaveform::frameValue(unsigned frame, unsigned channel, double scale) const
{
    if (frame >= m_data.frameCount())
        return 0;
    const SoundSample& sample = m_data.sample();
    // Frames are interleaved: in 16-bit stereo, frame 3 of channel 1 starts at byte 3 * 4 + 2 =
    // 14.
    const char* p = sample.data.constData() + size_t(frame) * m_data.frameSize() + channel * (sample.info.bits / 8);
    return std::clamp(float(decodeSample(p, sample.info.bits) * scale), -1.0f, 1.0f);
}

void AudioWaveform::setValue(unsigned channel, unsigned column, float value)
{
    m_columns[int(channel * m_columnCount + column)] = value;
}

void AudioWaveform::setMinMax(unsigned channel, unsigned column, float min, float max)
{
    // The quint16 casts stop a negative least value from spreading its sign bits over the
    // greatest. The pair -0.5 and 0.5 packs to 0x4000C000.
    const quint32 bits = quint32(quint16(packed(max))) << 16 | quint16(packed(min));
    std::memcpy(&m_columns[int(channel * m_columnCount + column)], &bits, sizeof bits);
}

void AudioWaveform::draw(QPainter& painter, const QPalette& palette, const QColor& foreground, int top, int height,
                         int gap) const
{
    const SoundSample& sample = m_data.sample();
    const int h2 = height / 2;
    const int width = int(m_screenWidth);
    const QColor window = palette.color(QPalette::Window);
    painter.setBrush(window.lighter(70));
    for (unsigned c = 0; c < sample.info.channels; ++c) {
        const int centre = top + h2 + int(c) * (height + gap);
        painter.setPen(QPen(window.lighter(140), 1, Qt::SolidLine));
        painter.drawRect(QRect(0, centre - h2, width - 1, height - 1));
        if (!sample.data.isEmpty()) {
            painter.setPen(QPen(foreground, 1, Qt::SolidLine));
            drawCurve(painter, c, centre, h2);
        }
        painter.setPen(QPen(QColor(0, 0, 10).lighter(70), 1));
        // Combines the centre line with the pixels below it instead of covering the curve.
        painter.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
        painter.drawLine(0, centre, width, centre);
        // Back to normal painting, or the next channel's band would be combined as well.
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    painter.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
    unsigned from, to;
    m_data.getSelection(from, to);
    if (from == to)
        return;
    int x1 = int((double(from) - m_offset) * m_pixelsPerSample);
    // Measured from the true start of the selection, so x1 is cut to the screen only afterwards.
    // With offset 100 and 2 pixels per sample, frames 150 to 200 span 100 to 200, and a scale of
    // 1.5 moves the right edge to 250.
    const int x2 = std::min(
        x1 + int((int((double(to) - m_offset) * m_pixelsPerSample) - x1) * m_selectionScale.x()), width);
    x1 = std::max(x1, 0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette.color(QPalette::Highlight));
    for (unsigned c = 0; c < sample.info.channels; ++c)
        painter.drawRect(QRect(x1, top + int(c) * (height + gap), x2 - x1, height));
}

// Joins the columns into one line; current is the height at which the previous column ended. A
// packed column is entered at its least value, drawn as a vertical stroke and left at its
// greatest.
void AudioWaveform::drawCurve(QPainter& painter, unsigned channel, int centre, int h2) const
{
    const unsigned cols = std::min(m_screenWidth, m_columnCount);
    // Screen y grows downwards, so positive values lie below the centre.
    const auto y = [centre, h2](float v) { return centre + rounded(double(v) * h2); };
    int current = centre;
    for (unsigned x = 0; x < cols; ++x) {
        const int px = int(x);
        if (isMinMax(x)) {
            const int low = y(minimum(channel, x)), high = y(maximum(channel, x));
            if (x > 0)
                painter.drawLine(px - 1, current, px, low);
            painter.drawLine(px, low, px, high);
            current = high;
        } else {
            const int v = y(value(channel, x));
            if (x > 0)
                painter.drawLine(px - 1, current, px, v);
            current = v;
        }
    }
    // Leads the curve back to the centre line; with no columns this is a short flat stroke.
    if (cols <= 1)
        painter.drawLine(0, current, 1, centre);
    else
        painter.drawLine(int(cols) - 1, current, int(cols), centre);
}

} // namespace KV
