#pragma once

#include "kv/core/jobstats.h"

#include <atomic>

// Job statistics that count what they are told, from any thread.
class CountingStats : public KV::JobStats
{
public:
    void error(const QString&) override {}
    void setMaximum(unsigned value) override { maximum = value; }
    void setValue(unsigned v) override { value = v; }
    void incrementValue() override
    {
        ++value;
        ++increments;
    }
    bool wasCancelled() const override { return false; }
    std::atomic<unsigned> maximum{0}, value{0}, increments{0};
};
