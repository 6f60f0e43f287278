/*
 * Registers itself as the global interface and resets that to null on destruction.
 */
#include "scaledinterface.h"

ScaledInterface::ScaledInterface(double ratio) : m_ratio(ratio)
{
    setGlobalInterface(this);
}

ScaledInterface::~ScaledInterface()
{
    setGlobalInterface(nullptr);
}
