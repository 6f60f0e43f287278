/*
 * Loads and saves whole sounds by format name. Both directions open the device first, then look
 * the name up in one table of built-in codecs and fall back to the extensions registered for that
 * name; MP3 has no built-in writer, so saving it goes to the extensions too. Every failed load or
 * save runs through one helper that stores a text if the caller passed a string and yields false.
 * The dialog filter strings are separate from the table and have to be kept in step with it by
 * hand.
 */
#include "soundfile.h"
#include "kv/extension/extensionmanager.h"
#include "kv/extension/soundreaderextension.h"
#include "kv/extension/soundwriterextension.h"
#include "kv/sound_editor/mp3.h"
#include "kv/sound_editor/ogg.h"
#include "kv/sound_editor/soundcodec.h"
#include "kv/sound_editor/soundsample.h"
#include "kv/sound_editor/wav.h"
#include "kv/sound_editor/flac/flac.h"

#include <QIODevice>
#include <QString>

#include <cstring>

namespace KV {

namespace {

using Reader = SoundSample (*)(QIODevice*);
using Writer = bool (*)(const SoundSample&, QIODevice*);

// One built-in format; a null write marks a format that can be read but not written here.
struct Codec
{
    const char* format;
    Reader read;
    Writer write;
};

const Codec Codecs[] = {
    {"WAV", soundFromWAV, soundToWAV},
    {"OGG", soundFromOGG, soundToOGG},
    {"FLAC", soundFromFLAC, soundToFLAC},
    {"MP3", soundFromMP3, nullptr},
};

// Null when no built-in format has exactly this name. The comparison is case-sensitive, so "wav"
// misses the "WAV" entry and is left to the extensions.
const Codec* codecOf(const char* format)
{
    for (const Codec& codec : Codecs)
        if (std::strcmp(codec.format, format) == 0)
            return &codec;
    return nullptr;
}

// Hands the device to the extensions of the type that handle format, in registration
// order, until one succeeds; handled tells whether any handles it.
template <typename Interface, typename Use>
bool useExtensions(Extension::Type type, const char* format, bool& handled, Use use)
{
    handled = false;
    for (Extension* extension : ExtensionManager::list(type)) {
        // The cast gives null for a listed extension that does not implement the interface, which
        // is then skipped.
        auto* typed = dynamic_cast<Interface*>(extension);
        if (!typed || std::strcmp(typed->extension(), format) != 0)
            continue;
        // Set before the attempt, so that callers can tell a handler that failed from a format
        // nobody handles.
        handled = true;
        if (use(typed))
            return true;
    }
    return false;
}

// Always false, so that callers can report and return in one statement; a null message drops the
// text.
bool fail(QString* message, const QString& text)
{
    if (message)
        *message = text;
    return false;
}

QString name(const char* format)
{
    return QString::fromLatin1(format);
}

} // namespace

bool loadSound(QIODevice* device, const char* format, SoundSample& sample, QString* message)
{
    if (!format)
        return fail(message, QStringLiteral("No sound format given."));
    if (!SoundCodec::openForReading(device))
        return fail(message, QStringLiteral("The sound cannot be read."));
    // A reader that fails leaves nothing behind: what the sample held before is no result.
    bool read = false;
    if (const Codec* codec = codecOf(format)) {
        // Replaces the sample even when decoding fails. A built-in reader signals failure through
        // empty data, not a flag, so read is set regardless and the check below decides.
        sample = codec->read(device);
        read = true;
    } else {
        bool handled = false;
        read = useExtensions<SoundReaderExtension>(Extension::TypeSoundReader, format, handled,
                                                   [&](SoundReaderExtension* reader) { return reader->read(device, sample); });
        if (!handled)
            return fail(message, QStringLiteral("No reader for sounds of the format \"%1\".").arg(name(format)));
    }
    if (!read || sample.data.isEmpty())
        return fail(message, QStringLiteral("The file holds no %1 sound that can be decoded.").arg(name(format)));
    // Nothing can play or convert such a sound: it is damaged, not empty.
    if (sample.info.rate == 0 || sample.info.frameSize() == 0)
        return fail(message, QStringLiteral("The %1 sound has a sample rate of %2 and %3 channels of %4 bits.")
                                 .arg(name(format)).arg(sample.info.rate).arg(sample.info.channels)
                                 .arg(sample.info.bits));
    return true;
}

bool saveSound(QIODevice* device, const char* format, const SoundSample& sample, QString* message)
{
    if (!format)
        return fail(message, QStringLiteral("No sound format given."));
    if (!SoundCodec::openForWriting(device))
        return fail(message, QStringLiteral("The sound cannot be written."));
    const Codec* codec = codecOf(format);
    // A known format without a writer takes the same path as an unknown one.
    if (codec && codec->write) {
        if (!codec->write(sample, device))
            return fail(message, QStringLiteral("The sound could not be written as %1.").arg(name(format)));
        return true;
    }
    bool handled = false;
    if (useExtensions<SoundWriterExtension>(Extension::TypeSoundWriter, format, handled,
                                            [&](SoundWriterExtension* writer) { return writer->write(sample, device); }))
        return true;
    if (!handled)
        return fail(message, QStringLiteral("No writer for sounds of the format \"%1\".").arg(name(format)));
    return fail(message, QStringLiteral("The sound could not be written as %1.").arg(name(format)));
}

const char* soundFileExtension(SoundExtensionType type)
{
    switch (type) {
    case SoundSuffixes:
        return " (*.wav *.ogg *.flac *.mp3);;";
    case SoundOpenFilters:
        return "WAVEform audio format (*.wav);;Ogg Vorbis (*.ogg);;Free Lossless Audio Codec (*.flac);;"
               "MPEG-1/2 Audio Layer 3 (*.mp3)";
    case SoundSaveFilters:
        return "WAVEform audio format (*.wav);;Ogg Vorbis (*.ogg);;Free Lossless Audio Codec (*.flac)";
    }
    // Reached only by a value outside the enumeration.
    return nullptr;
}

} // namespace KV
