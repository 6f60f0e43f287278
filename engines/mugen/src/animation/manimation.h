#pragma once

#include "mugenglobal.h"

#include "kv/code/animationcode.h"

// An action of an animation file: the header "[Begin Action n]" and its frames.
class MAnimation : public KV::AnimationCode
{
public:
    MAnimation(const QTextBlock& block, KV::CodeNode* preceding, int number);

    int number() const { return m_number; }
    // The action number as written in the header.
    QString name() const override;
    // Rewrites the header with the number `name` gives.
    void setName(const QString& name) override;
    // The parser's refresh: the action number.
    void valueChanged(const QVariant& value) override;

    unsigned loopStartFrame() const override;
    void insertFrame(unsigned int row, int copyOf) override;
    void addFrame(int copyOf) override;

private:
    int m_number;
};
