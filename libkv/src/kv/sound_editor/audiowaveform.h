#pragma once

#include "kv/kvglobal.h"
#include "kv/sound_editor/sampleextremes.h"

#include <QObject>
#include <QPointF>
#include <QVector>

class QColor;
class QPainter;
class QPalette;

namespace KV {

class AudioData;

// One value per screen column and channel of an AudioData's sample, and their painting. The
// columns are a cache, recomputed when the sample, the width, the first frame shown, the
// zoom or the preview scale of the selection changes; never when painting. A column that
// covers several frames keeps their least and greatest value, taken from a summary of the
// sample, so that a recomputation costs in proportion to the width, not to the sound.
class KV_EXPORT AudioWaveform : public QObject
{
    Q_OBJECT

public:
    explicit AudioWaveform(const AudioData& data);

    unsigned screenWidth() const { return m_screenWidth; }
    unsigned offset() const { return m_offset; }
    double pixelsPerSample() const { return m_pixelsPerSample; }
    double samplesPerPixel() const { return m_samplesPerPixel; }
    QPointF selectionScale() const { return m_selectionScale; }

    unsigned columnCount() const { return m_columnCount; }
    // Whether the column holds a least and a greatest value rather than one value.
    bool isMinMax(unsigned column) const;
    // The column's one value.
    float value(unsigned channel, unsigned column) const;
    // The column's least and greatest value, at the 16-bit precision they are kept in.
    float minimum(unsigned channel, unsigned column) const;
    float maximum(unsigned channel, unsigned column) const;

    void setScreenWidth(unsigned width);
    // Limited to the last frame.
    void setOffset(unsigned offset);
    // Ignored unless positive: the columns divide by it.
    void setPixelsPerSample(double pixels);
    // How the selected frames are previewed stretched in time (x, not below 0) and amplitude.
    void setSelectionScale(QPointF scale);

    // Fills the columns from startColumn on with frames first...last - 1, stretched by scale;
    // returns the column after them (whether or not they fit the cache).
    unsigned updateRegion(unsigned startColumn, unsigned first, unsigned last, QPointF scale);
    // Paints the channel bands, their curves and the selection; leaves the painter in the
    // raster operation the play cursor is drawn with.
    void draw(QPainter& painter, const QPalette& palette, const QColor& foreground, int top, int height,
              int gap) const;

public slots:
    // After a change of the sample's bytes: summarises the sample again and recomputes.
    void update();

signals:
    void changed();

private:
    void recompute();
    float frameValue(unsigned frame, unsigned channel, double scale) const;
    void setValue(unsigned channel, unsigned column, float value);
    void setMinMax(unsigned channel, unsigned column, float min, float max);
    quint32 entry(unsigned channel, unsigned column) const;
    void drawCurve(QPainter& painter, unsigned channel, int centre, int h2) const;

    const AudioData& m_data;
    SampleExtremes m_extremes;
    QVector<float> m_columns;
    QVector<unsigned int> m_minMaxColumns;
    unsigned m_columnCount = 0;
    unsigned m_screenWidth = 0;
    unsigned m_offset = 0;
    double m_pixelsPerSample = 1;
    double m_samplesPerPixel = 1;
    QPointF m_selectionScale{1, 1};
};

} // namespace KV
