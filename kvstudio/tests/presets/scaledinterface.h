#pragma once

#include "support/nullinterface.h"

// An application interface whose screen has the device pixel ratio `ratio`; published
// while it lives.
class ScaledInterface : public KVTest::NullInterface
{
public:
    explicit ScaledInterface(double ratio);
    ~ScaledInterface() override;

    int scaleToDPI(int size) const override { return int(size * m_ratio); }
    unsigned scaleToDPI(unsigned size) const override { return unsigned(size * m_ratio); }

private:
    double m_ratio;
};
