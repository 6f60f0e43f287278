#pragma once

#include "mugenglobal.h"

#include "kv/code/animationcode.h"

// An action of an animation file: the header "[Begin Action n]", the comment lines right
// above it (the nearest one names the action) and its frames.
class MAnimation : public KV::AnimationCode
{
public:
    MAnimation(const QTextBlock& block, KV::CodeNode* preceding, int number);

    int number() const { return m_number; }
    // Rewrites the header with the number.
    void setNumber(int number);

    // The first of the comment lines right above the header.
    int firstLine() const override;
    // The naming comment.
    QString name() const override;
    void setName(const QString& name) override;
    // "n - name", or "Animation n" without a name.
    QString displayName() const override;
    // The action number wherever the name gives nothing ("Identifier" among them).
    QVariant property(const QString& name) const override;
    // "Identifier" renumbers the header.
    void setProperty(const QString& name, const QVariant& value) override;
    // The parser's refresh: the action number.
    void valueChanged(const QVariant& value) override;

    // The first frame under a "LoopStart" line; 0 without one.
    unsigned loopStartFrame() const override;
    // A frame line "-1,0, 0,0, ticks" in front of the flag lines and boxes of frame `row`.
    KV::FrameCode* insertFrame(unsigned int row, int ticks) override;
    // The same line right after the last frame line (after the header without frames).
    KV::FrameCode* addFrame(int ticks) override;

private:
    int m_number;
};
