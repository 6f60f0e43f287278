#include "monopalette.h"

namespace {

struct MonoTable
{
    MonoTable()
    {
        for (auto& entry : entries)
            entry = KV::RGBA(0, 0, 0, 0);
        entries[0] = KV::RGBA(0, 0, 0, 255);
        entries[1] = KV::RGBA(255, 255, 255, 255);
    }
    KV::RGBA entries[256];
};

const MonoTable table;

} // namespace

const KV::RGBA* MonoPalette::palette() const
{
    return table.entries;
}
