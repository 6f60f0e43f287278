#pragma once

#include "kv/code/namedcode.h"
#include "kv/code/parentcode.h"

#include <QList>

namespace KV {

class FrameCode;

// An animation header line; lists its frame lines (not owned). Sits under the root; a new
// header takes the frames below it, a dying one hands them to the animation above.
class KV_EXPORT AnimationCode : public ParentCode, public NamedCode
{
public:
    AnimationCode(const QTextBlock& block, CodeNode* preceding);
    ~AnimationCode() override;

    const QList<FrameCode*>& frames() const { return m_frames; }
    unsigned frameCount() const { return unsigned(m_frames.size()); }
    FrameCode* frameAt(unsigned int row) const;
    int indexOfFrame(const FrameCode* frame) const;
    unsigned selectedFrame() const { return m_selectedFrame; }
    void setSelectedFrame(unsigned int row) { m_selectedFrame = row; }

    // The header through the last line, trimmed; lines separated by U+2029.
    QString code() const;
    // Replaces the animation's text by `text` (trimmed) and two line breaks.
    void setCode(const QString& text);
    void removeFrame(unsigned int row);

    // Up to the next header or animation; the line count at the end of text.
    int lastLine() const override;
    unsigned childCount() const override;
    int childIndex(CodeNode* node) const override;
    CodeNode* childAt(unsigned int row) const override;
    // Detaches first, then clamps `row` to the list and announces it.
    void insertChild(CodeNode* node, unsigned int row) override;
    void removeChild(CodeNode* node) override;
    // "DisplayName", "Name", "Identifier".
    QStringList propertyNames() const override;

    // Row of the frame where looping starts again.
    virtual unsigned loopStartFrame() const = 0;
    // A new frame of `ticks` in front of row `row` (at the end when past it); the frame
    // now at that row, null when the text gave none.
    virtual FrameCode* insertFrame(unsigned int row, int ticks) = 0;
    virtual FrameCode* addFrame(int ticks) = 0;

private:
    QList<FrameCode*> m_frames;
    unsigned int m_selectedFrame = 0;
};

} // namespace KV
