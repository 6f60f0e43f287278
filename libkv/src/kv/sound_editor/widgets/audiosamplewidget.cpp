/*
 * Draws a sample as waveform bands under a time ruler, lets mouse tools edit it and plays it
 * through one SFML sound. Mouse events become a frame and a level for the current tool, which
 * shares m_data and m_waveform with the widget; the signals of those two come back to repaint,
 * stop playback or reload the sound. SFML does not announce the end of a sound, so a timer polls
 * the status against m_lastStatus and reports changes through stateChanged. The sound is created
 * on first use, after a check for an audio output. A fitted zoom is renewed on resizes and new
 * samples until another zoom is chosen.
 */
#include "audiosamplewidget.h"
#include "kv/core/interface.h"
#include "kv/sound_editor/audio_tools/hresizetool.h"
#include "kv/sound_editor/audio_tools/movetool.h"
#include "kv/sound_editor/audio_tools/selectionmovetool.h"
#include "kv/sound_editor/audio_tools/selectiontool.h"
#include "kv/sound_editor/audio_tools/vresizetool.h"
#include "kv/sound_editor/audio_tools/zoomtool.h"
#include "kv/sound_editor/resample.h"
#include "kv/sound_editor/soundplayer.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace KV {

namespace {

constexpr int RulerHeight = 30;
constexpr int BandGap = 5;
// Pixels to either side of the position line within which the mouse grabs it.
constexpr int CursorReach = 3;
// In pixels per frame.
constexpr double MostZoom = 32;

unsigned scaledToDPI(unsigned size)
{
    const Interface* interface = Interface::instance();
    return interface ? interface->scaleToDPI(size) : size;
}

// The next multiple of 5 above the value (5 gives 10).
qint64 nextFive(qint64 value)
{
    return (value / 5 + 1) * 5;
}

} // namespace

AudioSampleWidget::AudioSampleWidget(QWidget* parent)
    : QWidget(parent)
    , m_waveform(m_data)
{
    // A tool's index here is its slot number: setCurrentTool, slotOf and m_tools[PanSlot] rely on
    // it, so the order must match the slot constants.
    m_tools.push_back(std::make_unique<MoveTool>(m_data, m_waveform));
    m_tools.push_back(std::make_unique<ZoomTool>(m_data, m_waveform));
    m_tools.push_back(std::make_unique<SelectionTool>(m_data, m_waveform));
    m_tools.push_back(std::make_unique<SelectionMoveTool>(m_data, m_waveform));
    m_tools.push_back(std::make_unique<HResizeTool>(m_data, m_waveform));
    m_tools.push_back(std::make_unique<VResizeTool>(m_data, m_waveform));
    m_timer.setInterval(10);
    connect(&m_timer, &QTimer::timeout, this, &AudioSampleWidget::updateStatus);
    connect(&m_data, &AudioData::selectionChanged, this, qOverload<>(&QWidget::update));
    // Playback ends before the sample is replaced; sampleChanged then loads the new one into the
    // sound.
    connect(&m_data, &AudioData::sampleAboutToChange, this, &AudioSampleWidget::stop);
    connect(&m_data, &AudioData::sampleChanged, this, &AudioSampleWidget::sampleChanged);
    connect(&m_waveform, &AudioWaveform::changed, this, qOverload<>(&QWidget::update));
    // Qt does not erase the background with this set, so paintEvent has to paint it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Move events are needed without a pressed button too, for the cursor shape near the position
    // line.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

AudioSampleWidget::~AudioSampleWidget()
{
    m_timer.stop();
    if (m_sound)
        m_sound->stop();
    update();
    emit stateChanged(SoundSample::Stopped);
}

SoundSample::State AudioSampleWidget::currentState() const
{
    switch (status()) {
    case sf::SoundSource::Paused:
        return SoundSample::Paused;
    case sf::SoundSource::Stopped:
        return SoundSample::Stopped;
    default:
        return m_loop ? SoundSample::Looping : SoundSample::Playing;
    }
}

double AudioSampleWidget::volume() const
{
    return m_volume;
}

// Takes 0 to 1 where SFML takes 0 to 100: 0.5 becomes 50. Without a sound the value is only kept,
// and sound() applies it on creation.
void AudioSampleWidget::setVolume(double volume)
{
    m_volume = volume;
    if (m_sound)
        m_sound->setVolume(float(volume * 100));
}

unsigned AudioSampleWidget::currentSample() const
{
    return m_sound ? unsigned(std::max(m_sound->getSampleOffset(), 0)) : 0;
}

void AudioSampleWidget::setCurrentSample(unsigned frame)
{
    if (m_data.frameCount() == 0 || !SoundPlayer::outputAvailable())
        return;
    frame = clampSample(frame);
    // Paused before the offset is set, so that the position is exactly the frame asked for.
    sound().play();
    m_sound->pause();
    m_sound->setSampleOffset(int(frame));
    // Recorded here so that updateStatus sees no change of status; this method reports the move
    // through currentSampleChanged alone.
    m_lastStatus = sf::SoundSource::Paused;
    emit currentSampleChanged(frame);
    update();
}

int AudioSampleWidget::currentTool() const
{
    return m_tool ? slotOf(m_tool) : NoSlot;
}

// A slot outside the tools leaves no tool selected. Playing or paused sound is stopped first.
// toolChanged is not emitted here; play() does that itself after calling this.
void AudioSampleWidget::setCurrentTool(int slot)
{
    if (status() != sf::SoundSource::Stopped)
        stop();
    m_tool = slot >= 0 && slot < int(m_tools.size()) ? m_tools[size_t(slot)].get() : nullptr;
    setFocus();
}

void AudioSampleWidget::resetToolCursor()
{
    showIdleCursor();
}

double AudioSampleWidget::zoomFactor() const
{
    return m_waveform.pixelsPerSample();
}

void AudioSampleWidget::setZoomFactor(double zoom)
{
    zoom = std::min(MostZoom, zoom);
    if (zoom == zoomFactor())
        return;
    // A zoom chosen by hand ends the fitting, or the next resize would overwrite it.
    m_fit = false;
    m_waveform.setPixelsPerSample(std::max(zoom, leastZoom()));
}

// Chooses the zoom at which all frames span the width: 800 pixels and 1600 frames at a scale of 1
// give 0.5 pixels per frame. Without frames m_fit is still set, so sampleChanged fits the next
// sample.
void AudioSampleWidget::zoomFitScreen()
{
    const unsigned n = m_data.frameCount();
    if (n > 0) {
        const double fit = std::min(MostZoom, double(width()) / (scaledToDPI(1) * double(n)));
        if (fit != zoomFactor())
            m_waveform.setPixelsPerSample(std::max(fit, leastZoom()));
    }
    m_waveform.setOffset(0);
    m_fit = true;
}

// The lower zoom limit, about half the fitted zoom: 800 pixels and 1600 frames give 0.25 when 2
// scales to 2. It is 0 without frames, which sets no limit and avoids the division.
double AudioSampleWidget::leastZoom() const
{
    const unsigned n = m_data.frameCount();
    return n ? double(width()) / (scaledToDPI(2) * double(n)) : 0;
}

void AudioSampleWidget::setForegroundColor(const QColor& color)
{
    if (color == m_foreground)
        return;
    m_foreground = color;
    update();
}

// Gives the sound a 16-bit copy of the sample, the only width SFML buffers take; the sample passed
// in stays as it is. When the sample is empty, cannot be converted or holds too few bytes, the
// sound is left without a buffer.
void AudioSampleWidget::loadSampleToBuffer(const SoundSample& sample)
{
    if (!SoundPlayer::outputAvailable())
        return;
    SoundSample playable = sample;
    bool ready = sample.info.frameSize() > 0 && !sample.data.isEmpty();
    if (ready && sample.info.bits != 16) {
        SampleInfo target = sample.info;
        target.bits = 16;
        ready = resampleSound(playable, target);
    }
    const sf::Uint64 values = sf::Uint64(playable.info.channels) * playable.info.numSamples;
    // SFML reads as many values as it is told, so the bytes must cover them: 1000 stereo frames
    // are 2000 values and need 4000 bytes. The 64-bit product cannot overflow.
    ready = ready && values * 2 <= sf::Uint64(playable.data.size());
    if (!ready) {
        if (m_sound)
            m_sound->resetBuffer();
        return;
    }
    // Must come before m_buffer is used, since sound() creates the buffer as well.
    SampleOffsetSound& playing = sound();
    // loadFromSamples copies the values, so playable may go at the end of this method.
    if (m_buffer->loadFromSamples(reinterpret_cast<const sf::Int16*>(playable.data.constData()), values,
                                  playable.info.channels, playable.info.rate))
        playing.setBuffer(*m_buffer);
    else
        playing.resetBuffer();
}

// The test for no frames comes first because n - 1 would wrap to the largest unsigned value.
unsigned AudioSampleWidget::clampSample(qint64 frame) const
{
    const unsigned n = m_data.frameCount();
    return n ? unsigned(std::clamp<qint64>(frame, 0, n - 1)) : 0;
}

float AudioSampleWidget::channelSampleValue(int y) const
{
    if (m_pressedChannel < 0)
        return 1.0f;
    if (m_pressedChannel >= int(m_data.sample().info.channels))
        return -1.0f;
    // A band below two pixels still has a centre to measure from.
    const int h2 = std::max(int(m_bandHeight / 2), 1);
    const int centre = RulerHeight + h2 + m_pressedChannel * int(m_bandHeight + BandGap);
    return std::max(-float(y - centre) / h2, -1.0f);
}

void AudioSampleWidget::outStateChanged(sf::SoundSource::Status status)
{
    switch (status) {
    case sf::SoundSource::Playing:
        emit stateChanged(m_loop ? SoundSample::Looping : SoundSample::Playing);
        break;
    case sf::SoundSource::Paused:
        emit stateChanged(SoundSample::Paused);
        break;
    case sf::SoundSource::Stopped:
        emit stateChanged(SoundSample::Stopped);
        // The position line goes back to frame 0, as cursorFrame() reports while stopped.
        update();
        break;
    }
}

// Goes on from the position when paused with the selection tool active; otherwise it starts over,
// as changing the tool stops the sound as well.
void AudioSampleWidget::play(bool loop)
{
    // Without an output nothing plays, so nothing changes: not even the tool.
    if (!SoundPlayer::outputAvailable())
        return;
    if (currentTool() != SelectSlot) {
        setCurrentTool(SelectSlot);
        emit toolChanged(SelectSlot);
    }
    if (status() != sf::SoundSource::Paused)
        stop();
    m_loop = loop;
    sound().setLoop(loop);
    m_sound->play();
    // Set ahead of the timer, so that updateStatus reports only what happens after this start.
    m_lastStatus = sf::SoundSource::Playing;
    m_timer.start();
    outStateChanged(sf::SoundSource::Playing);
}

void AudioSampleWidget::pause()
{
    if (m_sound)
        m_sound->pause();
    m_lastStatus = sf::SoundSource::Paused;
    m_timer.stop();
    outStateChanged(sf::SoundSource::Paused);
}

void AudioSampleWidget::resume()
{
    if (!SoundPlayer::outputAvailable())
        return;
    sound().play();
    m_lastStatus = sf::SoundSource::Playing;
    m_timer.start();
    outStateChanged(sf::SoundSource::Playing);
}

void AudioSampleWidget::stop()
{
    m_timer.stop();
    if (m_sound)
        m_sound->stop();
    m_lastStatus = sf::SoundSource::Stopped;
    outStateChanged(sf::SoundSource::Stopped);
}

// Runs on each timer tick. Notices a sound that ended by itself, stops the timer then, and
// repaints to move the position line.
void AudioSampleWidget::updateStatus()
{
    const sf::SoundSource::Status now = status();
    if (now != m_lastStatus) {
        if (now != sf::SoundSource::Playing)
            m_timer.stop();
        outStateChanged(now);
    }
    m_lastStatus = now;
    update();
}

void AudioSampleWidget::sampleChanged()
{
    loadSampleToBuffer(m_data.sample());
    // The bands depend on the new channel count and the fit on the new frame count, so both follow
    // every change of sample.
    layoutBands();
    if (m_fit)
        zoomFitScreen();
    update();
}

// With 4 samples per pixel and an offset of 1000, x 10 is frame 1040. Positions outside the sample
// give its first or last frame.
unsigned AudioSampleWidget::frameAt(int x) const
{
    return clampSample(qint64(x * m_waveform.samplesPerPixel()) + m_waveform.offset());
}

unsigned AudioSampleWidget::cursorFrame() const
{
    return status() == sf::SoundSource::Stopped ? 0 : currentSample();
}

bool AudioSampleWidget::isNearCursor(int x) const
{
    // Computed in double, as the position may lie left of the view: frame 100 at offset 150 and 2
    // pixels per frame gives column -100, where unsigned values would wrap.
    const int column = int((double(cursorFrame()) - m_waveform.offset()) * m_waveform.pixelsPerSample());
    return std::abs(x - column) <= CursorReach;
}

// Shares the height below the ruler among the channels, counting at most 8, with bands no higher
// than 250 pixels. Without a sample the divisor is 1 instead of 0.
void AudioSampleWidget::layoutBands()
{
    const unsigned bands = std::min<unsigned>(m_data.sample().info.channels, 8);
    m_bandHeight = std::min((unsigned(height()) - RulerHeight + BandGap * bands) / std::max(bands, 1u), 250u);
}

// Asks the tool for its cursor by handing it a move to the origin without modifiers; a shape the
// tool leaves alone stays as it was.
void AudioSampleWidget::showIdleCursor()
{
    if (!m_tool)
        return;
    QCursor shape = cursor();
    m_tool->mouseMoved(Qt::NoModifier, QPoint(), 0, 0, shape);
    setCursor(shape);
}

// Creates buffer and sound on first use. Callers check SoundPlayer::outputAvailable() first; code
// that should not create a sound tests m_sound or calls status().
SampleOffsetSound& AudioSampleWidget::sound()
{
    if (!m_sound) {
        m_buffer.emplace();
        m_sound.emplace(*m_buffer);
        m_sound->setVolume(float(m_volume * 100));
    }
    return *m_sound;
}

sf::SoundSource::Status AudioSampleWidget::status() const
{
    return m_sound ? m_sound->getStatus() : sf::SoundSource::Stopped;
}

int AudioSampleWidget::slotOf(const AudioTool* tool) const
{
    for (size_t i = 0; i < m_tools.size(); ++i)
        if (m_tools[i].get() == tool)
            return int(i);
    return -1;
}

void AudioSampleWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutBands();
    // Before the fit, so that the waveform knows the new width when its zoom changes.
    m_waveform.setScreenWidth(unsigned(width()));
    if (m_data.frameCount() > 0 && m_fit)
        zoomFitScreen();
}

void AudioSampleWidget::mousePressEvent(QMouseEvent* event)
{
    setFocus();
    // The position line takes precedence over the tool, which then gets no press.
    if (isNearCursor(event->x())) {
        m_draggingCursor = true;
        setCursor(Qt::SizeHorCursor);
        m_pressedChannel = -1;
        return;
    }
    // Below the ruler each channel takes its band plus the gap: with bands of 100 pixels, y 140
    // gives (140 - 30) / 105 = 1.
    m_pressedChannel = int((unsigned(event->y()) - RulerHeight) / (m_bandHeight + BandGap));
    if (!m_tool)
        return;
    QCursor shape = cursor();
    m_tool->mousePressed(event->modifiers(), event->button(), event->pos(), frameAt(event->x()),
                         channelSampleValue(event->y()), shape);
    setCursor(shape);
}

void AudioSampleWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (m_draggingCursor && m_data.frameCount() > 0) {
        setCurrentSample(frameAt(event->x()));
    } else if (m_tool) {
        QCursor shape = cursor();
        m_tool->mouseMoved(event->modifiers(), event->pos(), frameAt(event->x()), channelSampleValue(event->y()),
                           shape);
        setCursor(shape);
        update();
    }
    // Last, so that it overrides the shape the tool chose.
    if (isNearCursor(event->x()))
        setCursor(Qt::SizeHorCursor);
}

void AudioSampleWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_draggingCursor) {
        m_draggingCursor = false;
        setCursor(Qt::ArrowCursor);
    } else if (m_tool) {
        QCursor shape = cursor();
        m_tool->mouseReleased(event->modifiers(), event->button(), event->pos(), frameAt(event->x()),
                              channelSampleValue(event->y()), shape);
        setCursor(shape);
        update();
    }
    m_pressedChannel = -1;
}

void AudioSampleWidget::wheelEvent(QWheelEvent* event)
{
    // One wheel notch is 120. Steps of 1 and 2 multiply the zoom by 2 and 3, and -1 and -2 divide
    // it by 2 and 3. Less than a notch gives 0 steps and leaves the zoom alone.
    const int steps = event->angleDelta().y() / 120;
    const double zoom = zoomFactor();
    const double zoomed = std::min(MostZoom, steps < 0 ? zoom / (1 - steps) : (steps + 1) * zoom);
    if (zoomed == zoom)
        return;
    m_fit = false;
    m_waveform.setPixelsPerSample(std::max(zoomed, leastZoom()));
}

void AudioSampleWidget::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // Holding Ctrl lends the pan tool until keyReleaseEvent. A pressed mouse button prevents the
    // switch, so no drag changes tools halfway, and a tool already saved is not overwritten when
    // the key repeats.
    if (key == Qt::Key_Control && event->modifiers() == Qt::ControlModifier && QGuiApplication::mouseButtons() == 0
        && !m_savedTool) {
        m_savedTool = m_tool;
        m_tool = m_tools[PanSlot].get();
        showIdleCursor();
        emit toolChanged(PanSlot);
    } else if (event->modifiers() == Qt::NoModifier) {
        const unsigned n = m_data.frameCount();
        if (key == Qt::Key_Left || key == Qt::Key_Right) {
            if (n > 0) {
                const unsigned at = currentSample();
                setCurrentSample(key == Qt::Key_Left ? (at > 0 ? at - 1 : 0) : std::min(at + 1, n - 1));
            }
            return;
        }
        if (key == Qt::Key_Delete) {
            m_data.changeSelectedSamples(QByteArray());
            // The old range no longer fits once its samples are gone.
            m_data.select(0, 0);
        }
    }
    if (m_tool && m_tool->keyPressed(event->modifiers(), key))
        update();
}

// The saved tool comes back at the first key release that leaves no modifier held.
void AudioSampleWidget::keyReleaseEvent(QKeyEvent* event)
{
    if (event->modifiers() != Qt::NoModifier || !m_savedTool)
        return;
    m_tool = m_savedTool;
    m_savedTool = nullptr;
    showIdleCursor();
    emit toolChanged(slotOf(m_tool));
}

void AudioSampleWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPalette& colors = palette();
    const QColor window = colors.color(QPalette::Window);
    const SoundSample& sample = m_data.sample();
    if (sample.data.isEmpty()) {
        painter.fillRect(rect(), window);
        return;
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(window);
    painter.drawRect(0, RulerHeight, width(), height() - RulerHeight);
    // Painted in layers: the waveform, the position line over it, and the ruler last.
    m_waveform.draw(painter, colors, m_foreground, RulerHeight, int(m_bandHeight), BandGap);
    const unsigned position = cursorFrame();
    const int x = int((double(position) - m_waveform.offset()) * m_waveform.pixelsPerSample());
    if (position >= m_waveform.offset() && x < width()) {
        painter.setPen(QPen(QColor(0, 0, 10), 3, Qt::SolidLine));
        // Ends at the bottom of the last band: two channels with bands of 100 pixels give 105 * 2
        // + 25 = 235, and the second band runs from 135 to 235.
        painter.drawLine(x, RulerHeight, x, int(m_bandHeight + BandGap) * sample.info.channels + 25);
    }
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setPen(Qt::NoPen);
    // A factor below 100 makes darker() return a lighter colour.
    painter.setBrush(window.darker(70));
    painter.drawRect(0, 0, width() - 1, RulerHeight - 1);
    paintRuler(painter);
}

void AudioSampleWidget::paintRuler(QPainter& painter)
{
    // A tick is 1/60 second.
    const double w = m_data.sample().info.rate / 60.0 * m_waveform.pixelsPerSample();
    // Stops before the divisions by w; written this way it also catches NaN.
    if (!(w > 0))
        return;
    // Labels stand on every tick, or on multiples of five ticks when 50 pixels hold two or more;
    // tick marks follow the same rule with 10 pixels. At 6000 frames per second and 0.25 pixels
    // per frame, w is 25 and a is 2, so every fifth tick has a label. The limit of 1e15 keeps the
    // conversion to qint64 in range.
    const qint64 a = qint64(std::min(50 / w, 1e15));
    const qint64 labels = a <= 1 ? 1 : nextFive(a);
    const qint64 b = qint64(std::min(10 / w, 1e15));
    const qint64 ticks = b <= 1 ? 1 : nextFive(b);
    const qint64 count = std::llround(width() / w);
    const int lw = int(std::lround(5 * w));
    const double start = -(m_waveform.offset() * m_waveform.pixelsPerSample());
    // g is where the first tick falls, at or just left of the edge, and -first is its number. With
    // w 25 and offset 460, start is -115, g is -15 and first is -4: tick 4 lies at x -15.
    const double g = std::fmod(start, w);
    const qint64 first = qint64((start - g) / w);
    painter.setPen(QPen(palette().color(QPalette::WindowText), 1));
    for (qint64 i = 0; i <= count; ++i) {
        const int x = int(i * w + g);
        const qint64 t = i - first;
        if (i >= 1 && t % labels == 0)
            painter.drawText(QRect(x - lw, 0, 2 * lw, 15), Qt::AlignHCenter | Qt::AlignBottom,
                             QStringLiteral("%1").arg(t));
        // Multiples of five get the longer mark.
        if (t % ticks == 0)
            painter.drawLine(x, t % 5 == 0 ? 15 : 20, x, 29);
    }
}

} // namespace KV
