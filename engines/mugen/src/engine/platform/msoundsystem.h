#pragma once

#include "mugenglobal.h"

namespace KV {
class SoundBuffer;
}

namespace Engine {

struct MBGM;
class MFile;
class MSounds;

// The emulator's one mixer over KV::SoundPlayer: a table of 256 items recording which sound
// plays on which player channel under which caller-chosen id, and the background music.
// Item volumes are fractions 0 to 1; the player's scale is 0 to 100. While the mixer is
// closed (no audio device, or it was never opened) nothing plays and the item operations
// do nothing.
class MSoundSystem
{
public:
    struct Info
    {
        int rate;
        int format; // 137 for 16 bits, 6 for 8 bits; recorded only
        int channels;
    };

    // Opens the mixer; false when it is open already, the bit depth is neither 8 nor 16,
    // there is no audio device, or the item table cannot be made (g_errorCode 2).
    static bool initMixer(int channels, int bufferExponent, int bitDepth, int playerChannels, int sampleRate,
                          int resampleMethod, int resampleQuality);
    static void releaseMixer();
    static bool isMixerOpen() { return m_mixerOpened; }
    static bool isSoundEnabled() { return m_enableSound; }
    static const Info& info() { return m_info; }

    // volume in percent, mixed with the game's master and sound volumes; true when it
    // plays, also when sound is off or the set is null (nothing plays then).
    static bool play(MSounds* sounds, int group, int number, float volume, float panning, bool loop);
    // The same on the item of that id (id >= 0), else on the first free item.
    static bool play(int id, MSounds* sounds, int group, int number, float volume, float panning, bool loop);
    static bool playItem(int index, MSounds* sounds, int group, int number, float volume, float panning, bool loop);
    static int prepareItemForPlay(int index, MSounds* sounds, int slot);
    static int popItem();
    static int findItem(int id);
    static bool isPlaying(int id);
    // Whether an item plays that sound of that set now.
    static bool isPlayingSound(const MSounds* sounds, int group, int number);
    static bool isChannelPlaying(int channel);
    static void stopItem(int id);
    static void stop();
    static void setItemVolume(int index, float volume);
    static void setItemLoop(int index, bool loop);
    static void setVolume(int channel, float volume);
    static void mute(bool on);
    static void setItemPanning(int, float) {}
    static void pause() {}
    static void resume() {}
    // The item's volume fraction, -1 for no item.
    static float itemVolume(int index);
    // volume x master / 100 x sound / 100, clamped to 0..100.
    static float mixedVolume(float volume, double masterVolume, double soundVolume);

    // Decodes an open file ("WAV", Ogg or FLAC by extension: ".wav", ".ogg", ".flac") into a
    // player buffer in the mixer's format; null on failure or while the mixer is closed.
    static KV::SoundBuffer* loadSample(MFile& file, const char* extension);
    static void destroySample(KV::SoundBuffer* buffer);

    static bool initBGM(int resampleMethod, int resampleQuality, float volume);
    static void releaseBGM();
    // Opens the music entry's file (its volume in percent, 100 when it gives none) at the
    // entry's volume times the music setting; false without a player or a file name.
    static bool BGMLoad(const MBGM& bgm);
    static bool BGMStart();
    static bool BGMLoadAndStart(const MBGM& bgm);
    static void BGMStop();
    static void BGMStopAndClose();
    static bool BGMPlaying();
    // The music setting in percent; the music plays at entry x setting / 100.
    static void BGMSetVolume(float volume);
    static float BGMVolume() { return s_bgmVolume; }
    static void BGMActive(bool) {}
    static void BGMPreBuffer() {}

private:
    struct Item
    {
        int id;
        int channel;
        const KV::SoundBuffer* buffer;
        float volume;
        int loop;
        // The sound last asked of the item.
        const MSounds* sounds;
        int group;
        int number;
    };

    static bool isFree(const Item& item);
    static float playerVolume(float fraction);
    static int itemForId(int id);
    static void applyMusicVolume();

    static bool m_mixerOpened;
    static bool m_enableSound;
    static bool m_bgmInitied;
    static Info m_info;
    static Item* m_items;
    static int m_itemCount;
    static bool s_mute;
    static float s_bgmVolume;
    static float s_bgmFileVolume;
};

} // namespace Engine
