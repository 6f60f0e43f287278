#pragma once

#include "kv/sound_editor/soundsample.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

namespace SoundTest {

// A sample of the layout whose values sweep the width's whole range.
KV::SoundSample ramp(quint16 channels, quint16 bits, quint32 rate, quint32 frames);
// A sine at 440 Hz, 16-bit, at half of full scale.
KV::SoundSample sine(quint16 channels, quint32 rate, quint32 frames);
// An MPEG-1 Layer III stream of silent frames (1152 frames each) at 48000 Hz.
QByteArray silentMp3(int frames, bool stereo);

// Encodes with the format's writer (through saveSound) into bytes; empty on failure.
QByteArray encode(const char* format, const KV::SoundSample& sample);
// Writes with the format's writer into the file at `path`; false on failure.
bool writeSound(const QString& path, const char* format, const KV::SoundSample& sample);
// Decodes bytes with the format's reader.
KV::SoundSample decode(const char* format, QByteArray bytes);

// A device that takes `capacity` bytes and then fails every write.
class FailingDevice : public QIODevice
{
public:
    explicit FailingDevice(qint64 capacity);

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 length) override;

private:
    qint64 m_left;
};

} // namespace SoundTest
