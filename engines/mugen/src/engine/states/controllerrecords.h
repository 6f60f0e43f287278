#pragma once

#include "engine/states/minstructionscope.h"

namespace Engine {

// The parameters of PlaySnd.
struct MPlaySndController
{
    MInstructionScope channel;
    MInstructionScope group;
    MInstructionScope item;
    MInstructionScope volume;
    MInstructionScope volumeScale;
    bool commonSoundFile;
    MInstructionScope lowPriority;
    MInstructionScope freqMul;
    MInstructionScope loop;
    bool absolutePan;
    MInstructionScope pan;
};

// The text of DisplayToClipboard and AppendToClipboard: the resolved message with its
// conversions as written, which the executor fills from the parameters p0 to p5.
struct MClipboardText
{
    enum ConversionKind : unsigned char { ConversionInt = 1, ConversionFloat = 2 };
    static constexpr int MaxConversions = 6;
    int positions[MaxConversions];
    int lengths[MaxConversions];
    unsigned short count;
    unsigned char kinds[MaxConversions];
    char text[1];
};

} // namespace Engine
