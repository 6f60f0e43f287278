/*
 * Runs a table of items that tie a caller's id and a sound to one channel of the single
 * KV::SoundPlayer, and hands background music to the same player. A sound goes through play, which
 * picks an item and mixes the volume, then playItem, which looks the sound up in its set, then
 * prepareItemForPlay, which clears the item; the channel number the player returns is kept in the
 * item. The player reports no end of a sound, so it is asked whenever that matters. All state is
 * static, and initMixer has to succeed before items or samples are used.
 */
#include "msoundsystem.h"

#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/background/mbgm.h"
#include "engine/platform/mfile.h"
#include "engine/platform/msounds.h"
#include "engine/support/criticalerror.h"
#include "engine/support/mlogger.h"
#include "engine/support/mmemory.h"

#include "kv/sound_editor/formats/soundfile.h"
#include "kv/sound_editor/resample.h"
#include "kv/sound_editor/soundplayer.h"
#include "kv/sound_editor/soundsample.h"

#include <QFile>
#include <QIODevice>

#include <AL/alc.h>
#include <strings.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace Engine {

namespace {

// Also the limit of sounds tracked at once: with all of them playing, popItem finds nothing and
// play returns false.
constexpr int ItemCount = 256;

// Music and sample loading need only this player; item operations test m_enableSound, which is
// true only while both the player and the item table exist.
std::unique_ptr<KV::SoundPlayer> s_player;

// OpenAL answers whether there is a device at all; without one the run stays silent.
bool hasAudioDevice()
{
    // Opened only as a probe of the default device and closed again at once.
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device)
        return false;
    alcCloseDevice(device);
    return true;
}

float clampPercent(double volume)
{
    // The order of the arguments matters for a NaN: max keeps its first argument then, so the
    // result is 0.
    return float(std::min(100.0, std::max(0.0, volume)));
}

const char* formatOf(const char* extension)
{
    if (extension && strcasecmp(extension, ".ogg") == 0)
        return "OGG";
    if (extension && strcasecmp(extension, ".flac") == 0)
        return "FLAC";
    // Any other extension, and a null one, is read as WAV.
    return "WAV";
}

} // namespace

bool MSoundSystem::m_mixerOpened = false;
bool MSoundSystem::m_enableSound = false;
bool MSoundSystem::m_bgmInitied = false;
MSoundSystem::Info MSoundSystem::m_info = {0, 0, 0};
MSoundSystem::Item* MSoundSystem::m_items = nullptr;
int MSoundSystem::m_itemCount = 0;
bool MSoundSystem::s_mute = false;
float MSoundSystem::s_bgmVolume = 0;
float MSoundSystem::s_bgmFileVolume = 100;

bool MSoundSystem::initMixer(int channels, int, int bitDepth, int playerChannels, int sampleRate, int, int)
{
    if (m_mixerOpened || (bitDepth != 8 && bitDepth != 16) || !hasAudioDevice())
        return false;
    // This rate and channel count are what loadSample converts to. More than two channels are
    // recorded as 2, so a request for 6 gives stereo.
    m_info = {sampleRate, bitDepth == 16 ? 137 : 6, channels > 1 ? 2 : 1};
    s_player = std::make_unique<KV::SoundPlayer>(unsigned(std::max(playerChannels, 0)));
    m_mixerOpened = true;
    // When this fails, the mixer still counts as open with sound disabled, so releaseMixer has to
    // run before initMixer can be tried again.
    m_items = static_cast<Item*>(MMemory::allocArray(ItemCount, sizeof(Item)));
    m_enableSound = m_items != nullptr;
    if (!m_enableSound) {
        g_errorCode = 2;
        return false;
    }
    m_itemCount = ItemCount;
    // Channel -1 means the item has no channel; it is tested before the player is asked about an
    // item.
    for (int i = 0; i < ItemCount; ++i)
        m_items[i].channel = -1;
    return true;
}

void MSoundSystem::releaseMixer()
{
    // Tests m_mixerOpened and not m_enableSound, so that a mixer left without an item table is
    // released too.
    if (!m_mixerOpened)
        return;
    s_player.reset();
    MMemory::free(m_items);
    m_items = nullptr;
    m_itemCount = 0;
    m_info = {0, 0, 0};
    m_mixerOpened = false;
    m_enableSound = false;
}

bool MSoundSystem::isFree(const Item& item)
{
    // An ended sound leaves its channel number in the item until the next prepareItemForPlay, so a
    // number alone does not mean the item is busy.
    return item.channel == -1 || !s_player || !s_player->isPlaying(item.channel);
}

// Muting is applied here and not to the stored fraction, so the item keeps the level that
// mute(false) brings back.
float MSoundSystem::playerVolume(float fraction)
{
    // Items hold fractions; the player counts 0 to 100.
    return s_mute ? 0 : fraction * 100;
}

float MSoundSystem::mixedVolume(float volume, double masterVolume, double soundVolume)
{
    // A volume of 80 with both settings at 50 gives 80 x 0.5 x 0.5 = 20, which playItem stores as
    // 0.2.
    return clampPercent(double(volume) * (masterVolume / 100) * (soundVolume / 100));
}

namespace {

// The game's "sound" switch and its muted flag; a run without a game block plays.
bool gameSilent()
{
    return g_system && (!g_system->soundOn || g_system->soundMuted);
}

// The game's "mastervolume" and "wavvolume" settings, full volume without a game block.
float gameVolume(float volume)
{
    if (!g_system)
        return MSoundSystem::mixedVolume(volume, 100, 100);
    return MSoundSystem::mixedVolume(volume, g_system->masterVolume, g_system->wavVolume);
}

} // namespace

float MSoundSystem::itemVolume(int index)
{
    if (!m_enableSound || index < 0 || index >= m_itemCount)
        return -1;
    return m_items[index].volume;
}

int MSoundSystem::prepareItemForPlay(int index, MSounds* sounds, int slot)
{
    if (!m_enableSound || index < 0 || index >= m_itemCount)
        return -1;
    // Ended items first give up their channel, id and sound. A stale channel number would make an
    // item look busy if the player used that number again.
    for (int i = 0; i < m_itemCount; ++i) {
        Item& item = m_items[i];
        if (item.channel != -1 && !s_player->isPlaying(item.channel))
            item = {-1, -1, nullptr, item.volume, item.loop, nullptr, -1, -1};
    }
    KV::SoundBuffer* const* buffer = sounds ? sounds->itemAt(slot) : nullptr;
    if (slot < 0 || !buffer || !*buffer)
        return -1;
    Item& item = m_items[index];
    item.buffer = *buffer;
    // After the sweep above, a channel left here is still playing; the new sound cuts it off.
    if (item.channel != -1) {
        s_player->stop(item.channel);
        item.channel = -1;
    }
    // Starting values only; playItem overwrites both straight after this call.
    item.volume = 0.5f;
    item.loop = 0;
    return index;
}

bool MSoundSystem::playItem(int index, MSounds* sounds, int group, int number, float volume, float, bool loop)
{
    if (!m_enableSound || !sounds || index < 0 || index >= m_itemCount)
        return false;
    // Looked up before the item is touched, so a sound missing from the set leaves whatever the
    // item plays running.
    const int slot = sounds->find(group, number);
    if (slot < 0 || prepareItemForPlay(index, sounds, slot) < 0)
        return false;
    Item& item = m_items[index];
    // The percentage arrives already mixed with the game's settings by play.
    item.volume = clampPercent(volume) / 100;
    item.loop = loop ? 1 : 0;
    item.sounds = sounds;
    item.group = group;
    item.number = number;
    item.channel = s_player->play(item.buffer, item.loop != 0, playerVolume(item.volume));
    return item.channel >= 0;
}

// Reserves nothing: the item stays free, and a second call returns the same index, until playItem
// gives it a channel.
int MSoundSystem::popItem()
{
    if (!m_enableSound)
        return -1;
    for (int i = 0; i < m_itemCount; ++i)
        if (isFree(m_items[i]))
            return i;
    return -1;
}

int MSoundSystem::itemForId(int id)
{
    // Cleared items carry id -1, so without this test a search for -1 would match one of them.
    if (id >= 0)
        for (int i = 0; i < m_itemCount; ++i)
            if (m_items[i].id == id)
                return i;
    return -1;
}

int MSoundSystem::findItem(int id)
{
    if (!m_enableSound)
        return -1;
    const int index = itemForId(id);
    return index >= 0 ? index : popItem();
}

bool MSoundSystem::play(MSounds* sounds, int group, int number, float volume, float panning, bool loop)
{
    // Silence counts as success, so false is left for a missing free item, an unknown sound or a
    // player that refuses.
    if (!m_enableSound || !sounds || group < 0 || gameSilent())
        return true;
    const int index = popItem();
    if (index < 0 || !playItem(index, sounds, group, number, gameVolume(volume), panning, loop))
        return false;
    // The item's index becomes its id: a sound put on item 3 gets id 3.
    m_items[index].id = index;
    return true;
}

bool MSoundSystem::play(int id, MSounds* sounds, int group, int number, float volume, float panning, bool loop)
{
    if (!m_enableSound || !sounds || group < 0 || gameSilent())
        return true;
    const int index = findItem(id);
    if (index < 0 || !playItem(index, sounds, group, number, gameVolume(volume), panning, loop))
        return false;
    // Set only after playItem, because its sweep resets the id of an item whose sound has ended,
    // possibly this very one.
    m_items[index].id = id;
    return true;
}

bool MSoundSystem::isPlaying(int id)
{
    if (!m_enableSound || id < 0)
        return false;
    for (int i = 0; i < m_itemCount; ++i)
        if (m_items[i].id == id && m_items[i].channel != -1)
            return s_player->isPlaying(m_items[i].channel);
    return false;
}

bool MSoundSystem::isPlayingSound(const MSounds* sounds, int group, int number)
{
    if (!m_enableSound || !sounds)
        return false;
    for (int i = 0; i < m_itemCount; ++i) {
        const Item& item = m_items[i];
        // The set pointer is only compared, never followed.
        if (item.sounds == sounds && item.group == group && item.number == number && !isFree(item))
            return true;
    }
    return false;
}

bool MSoundSystem::isChannelPlaying(int channel)
{
    return s_player && s_player->isPlaying(channel);
}

void MSoundSystem::stopItem(int id)
{
    if (!m_enableSound)
        return;
    // Passed on as channel -1, the same call stop() makes; the items keep their ids and channel
    // numbers until the next sweep.
    if (id == -1) {
        s_player->stop(-1);
        return;
    }
    const int index = findItem(id);
    if (index < 0)
        return;
    Item& item = m_items[index];
    item.id = 0;
    if (item.channel != -1)
        s_player->stop(item.channel);
}

void MSoundSystem::stop()
{
    if (m_enableSound)
        s_player->stop(-1);
}

void MSoundSystem::setItemVolume(int index, float volume)
{
    if (!m_enableSound || index < 0 || index >= m_itemCount)
        return;
    Item& item = m_items[index];
    // Stored even while muted; the player then gets 0 now and this level after unmuting.
    item.volume = clampPercent(volume) / 100;
    if (item.channel != -1)
        s_player->setVolume(item.channel, playerVolume(item.volume));
}

void MSoundSystem::setItemLoop(int index, bool loop)
{
    if (m_enableSound && index >= 0 && index < m_itemCount && m_items[index].channel != -1)
        m_items[index].loop = loop ? 1 : 0;
}

void MSoundSystem::setVolume(int channel, float volume)
{
    if (s_player)
        s_player->setVolume(channel, s_mute ? 0 : volume);
}

void MSoundSystem::mute(bool on)
{
    if (on && !s_mute && s_player) {
        s_player->setVolume(-1, 0);
    } else if (!on && s_mute && m_enableSound) {
        // Uses the stored fraction directly, since s_mute is still true here and playerVolume
        // would return 0. The flag is assigned last because both branches compare against its old
        // value.
        for (int i = 0; i < m_itemCount; ++i)
            if (m_items[i].channel != -1 && s_player->isPlaying(m_items[i].channel))
                s_player->setVolume(m_items[i].channel, m_items[i].volume * 100);
    }
    s_mute = on;
}

KV::SoundBuffer* MSoundSystem::loadSample(MFile& file, const char* extension)
{
    if (!s_player)
        return nullptr;
    QIODevice* device = file.file();
    if (!device)
        return nullptr;
    KV::SoundSample sample;
    // A file that decodes to no data at all counts as a failure.
    if (!KV::loadSound(device, formatOf(extension), sample) || sample.data.isEmpty())
        return nullptr;
    KV::SampleInfo target;
    target.channels = quint16(m_info.channels);
    // Samples are 16-bit even when the mixer was opened with a depth of 8.
    target.bits = 16;
    target.rate = quint32(m_info.rate);
    if (!KV::resampleSound(sample, target))
        return nullptr;
    return s_player->createBuffer(sample);
}

void MSoundSystem::destroySample(KV::SoundBuffer* buffer)
{
    KV::SoundPlayer::freeBuffer(buffer);
}

bool MSoundSystem::initBGM(int, int, float volume)
{
    if (m_bgmInitied)
        return false;
    // Only recorded here; it takes effect when BGMLoad opens a piece of music.
    s_bgmVolume = volume > 0 ? clampPercent(volume) : 0;
    m_bgmInitied = true;
    return true;
}

void MSoundSystem::releaseBGM()
{
    if (!m_bgmInitied)
        return;
    if (s_player)
        s_player->stopMusic();
    m_bgmInitied = false;
}

void MSoundSystem::applyMusicVolume()
{
    // An entry volume of 50 under a setting of 80 plays at 40.
    if (s_player)
        s_player->setMusicVolume(s_mute ? 0 : s_bgmFileVolume * s_bgmVolume / 100);
}

bool MSoundSystem::BGMLoad(const MBGM& bgm)
{
    if (!s_player || !bgm.file[0])
        return false;
    s_bgmFileVolume = clampPercent(bgm.volume);
    // The name is held as bytes in the system's file name encoding and is decoded to a QString
    // here.
    if (!s_player->openMusic(QFile::decodeName(bgm.file)))
        return false;
    // The music starts at the entry's volume under the music setting, not at full volume.
    applyMusicVolume();
    return true;
}

bool MSoundSystem::BGMStart()
{
    if (!s_player)
        return false;
    s_player->startMusic();
    return true;
}

bool MSoundSystem::BGMLoadAndStart(const MBGM& bgm)
{
    MLogger::log(7, "attempting load and start...");
    return BGMLoad(bgm) && BGMStart();
}

void MSoundSystem::BGMStop()
{
    if (s_player)
        s_player->stopMusic();
}

void MSoundSystem::BGMStopAndClose()
{
    BGMStop();
}

bool MSoundSystem::BGMPlaying()
{
    return s_player && s_player->isMusicPlaying();
}

void MSoundSystem::BGMSetVolume(float volume)
{
    // Has no effect before initBGM, which supplies the first setting.
    if (!m_bgmInitied || volume == s_bgmVolume)
        return;
    s_bgmVolume = clampPercent(volume);
    applyMusicVolume();
}

} // namespace Engine
