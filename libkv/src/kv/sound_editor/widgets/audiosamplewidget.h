#pragma once

#include "kv/kvglobal.h"
#include "kv/sound_editor/audiodata.h"
#include "kv/sound_editor/audiowaveform.h"
#include "kv/sound_editor/sampleoffsetsound.h"

#include <QColor>
#include <QTimer>
#include <QWidget>

#include <SFML/Audio/SoundBuffer.hpp>

#include <memory>
#include <optional>
#include <vector>

namespace KV {

class AudioTool;

// The sound editor's waveform pane: one sample as channel bands under a time ruler, played
// with a moving cursor, edited through the current tool. Tool slots: 0 pan, 1 zoom,
// 2 select, 3 move selection, 4 stretch in time, 5 scale amplitude, 6 none.
class KV_EXPORT AudioSampleWidget : public QWidget
{
    Q_OBJECT

public:
    enum ToolSlot { PanSlot = 0, ZoomSlot = 1, SelectSlot = 2, MoveSelectionSlot = 3, StretchSlot = 4,
                    AmplitudeSlot = 5, NoSlot = 6 };

    explicit AudioSampleWidget(QWidget* parent = nullptr);
    ~AudioSampleWidget() override;

    AudioData& data() { return m_data; }
    const AudioWaveform& waveform() const { return m_waveform; }

    SoundSample::State currentState() const;
    // 0...1.
    double volume() const;
    void setVolume(double volume);
    // The play position in frames.
    unsigned currentSample() const;
    // Leaves the sound paused at the frame (the last one at most).
    void setCurrentSample(unsigned frame);

    // The slot of the current tool: 6 when there is none.
    int currentTool() const;
    // Stops the sound; a slot outside 0...6 leaves no tool current.
    void setCurrentTool(int slot);
    void resetToolCursor();

    // Pixels per frame.
    double zoomFactor() const;
    // At most 32, and at least the zoom at which the sound fills half the width.
    void setZoomFactor(double zoom);
    // Fits the whole sound to the width, and keeps it fitted through resizes and new samples.
    void zoomFitScreen();
    void setForegroundColor(const QColor& color);
    unsigned bandHeight() const { return m_bandHeight; }

    // The sample as 16-bit values into the playback buffer.
    void loadSampleToBuffer(const SoundSample& sample);
    // The frame limited to the sound: 0...numSamples - 1.
    unsigned clampSample(qint64 frame) const;
    // The amplitude at y in the band of the pressed channel; 1 while none is pressed, -1
    // for a press outside the bands.
    float channelSampleValue(int y) const;
    void outStateChanged(sf::SoundSource::Status status);

public slots:
    void play(bool loop);
    void pause();
    void resume();
    void stop();

signals:
    void stateChanged(KV::SoundSample::State state);
    void currentSampleChanged(unsigned frame);
    void toolChanged(int slot);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private slots:
    void updateStatus();
    void sampleChanged();

private:
    unsigned frameAt(int x) const;
    // The frame the play cursor stands at: 0 while stopped.
    unsigned cursorFrame() const;
    bool isNearCursor(int x) const;
    void layoutBands();
    // The zoom at which the sound fills half the width (the least zoom allowed).
    double leastZoom() const;
    void paintRuler(QPainter& painter);
    void showIdleCursor();
    // The current tool's slot in the list, -1 for none.
    int slotOf(const AudioTool* tool) const;
    // The sound, made with its buffer on first use.
    SampleOffsetSound& sound();
    // Stopped while there is no sound.
    sf::SoundSource::Status status() const;

    AudioData m_data;
    AudioWaveform m_waveform;
    std::vector<std::unique_ptr<AudioTool>> m_tools;
    AudioTool* m_tool = nullptr;
    AudioTool* m_savedTool = nullptr;
    // Made on first use, since making them opens the audio device. The buffer before the
    // sound: the sound lets go of it first.
    std::optional<sf::SoundBuffer> m_buffer;
    std::optional<SampleOffsetSound> m_sound;
    // Kept here too, so that no sound is made to hold it.
    double m_volume = 1.0;
    bool m_loop = false;
    bool m_fit = true;
    int m_pressedChannel = -1;
    bool m_draggingCursor = false;
    unsigned m_bandHeight = 0;
    QColor m_foreground;
    QTimer m_timer;
    sf::SoundSource::Status m_lastStatus = sf::SoundSource::Stopped;
};

} // namespace KV
