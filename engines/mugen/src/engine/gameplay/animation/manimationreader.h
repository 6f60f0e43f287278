#pragma once

#include "mugenglobal.h"

#include "engine/gameplay/animation/manimation.h"

#include <memory>

namespace Engine {

class MAnimations;
class MTextFile;
struct MCLSN;
struct MCLSNs;

// One reading of an AIR text into an animation set (MAnimations::parse). Failures write
// g_lastError and release everything read so far.
class MAnimationReader
{
public:
    MAnimationReader(MTextFile& text, bool depth, const int* wanted);
    ~MAnimationReader();
    MAnimationReader(const MAnimationReader&) = delete;
    MAnimationReader& operator=(const MAnimationReader&) = delete;

    std::unique_ptr<MAnimations> read();

private:
    int wantedCount() const;
    bool isWanted(int number) const;
    const char* nextLine();
    // Counts the section's element lines and rewinds it; the lines it holds go to m_lines.
    int countElements();
    bool readAction(const char* header);
    bool readElement(int index);
    bool storeElement(int index);
    bool readControlLine(const char* line);
    bool readInterpolation(const char* line);
    bool readElementLine(const char* line);
    bool readBoxGroup(const char* line);
    bool readBoxes(int kind, MCLSNs* set);
    bool readBox(const char* line, MCLSN& box) const;
    bool failElement() const;
    bool failBoxes(int kind) const;
    // Drops the action being read and its current element.
    void discardAction();

    MTextFile& m_text;
    bool m_depth;
    const int* m_wanted;
    std::unique_ptr<MAnimations> m_set;
    const char* m_header = nullptr;
    // Lines of the current section and how many were read.
    unsigned m_lines = 0;
    unsigned m_linesRead = 0;
    MAnimation m_action;
    MAnimElement m_element;
    int m_elementIndex = 0;
    int m_startTime = 0;
    bool m_loopStart = false;
    // The default attack and hurt boxes of the action; they hold no reference of their own.
    MCLSNs* m_defaults[2] = {nullptr, nullptr};
};

} // namespace Engine
