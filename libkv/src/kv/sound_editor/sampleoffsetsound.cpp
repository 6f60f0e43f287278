/*
 * Moves and reads the play position by calling OpenAL directly on the source id inherited from
 * sf::Sound. Each call is followed by check, which reports a failure but does not stop the caller.
 */
#include "sampleoffsetsound.h"

#include <SFML/System/Err.hpp>

#include <AL/al.h>

namespace KV {

namespace {

// SFML's own OpenAL check is not published: the same report, for our two calls.
void check(const char* file, unsigned line, const char* expression)
{
    // Reading the error also clears it, so one left by an earlier call would be reported here.
    const ALenum error = alGetError();
    if (error == AL_NO_ERROR)
        return;
    sf::err() << "An internal OpenAL call failed in " << file << "(" << line << ")."
              << "\nExpression:\n   " << expression << "\nError description:\n   "
              << (alGetString(error) ? alGetString(error) : "unknown error") << "\n"
              << std::endl;
}

} // namespace

void SampleOffsetSound::setSampleOffset(int sampleOffset)
{
    alSourcei(m_source, AL_SAMPLE_OFFSET, sampleOffset);
    check(__FILE__, __LINE__, "alSourcei(m_source, AL_SAMPLE_OFFSET, sampleOffset)");
}

int SampleOffsetSound::getSampleOffset() const
{
    // Stays 0 if the query fails.
    ALint samples = 0;
    alGetSourcei(m_source, AL_SAMPLE_OFFSET, &samples);
    check(__FILE__, __LINE__, "alGetSourcei(m_source, AL_SAMPLE_OFFSET, &samples)");
    return samples;
}

} // namespace KV
