/*
 * Holds learned move tables in two maps, ground and air, and fills them from a binary file. load
 * resets and initialises the hints before it opens the file, then checks the header and reads the
 * ground tables, the air tables and the fixed block in that order. update folds the tables of
 * another set of hints into this one by state number.
 */
#include "engine/gameplay/character/maihints.h"

#include "engine/flow/mgamesystem.h"
#include "engine/platform/mfile.h"

#include <cstring>
#include <new>

namespace Engine {

namespace {

// Twelve bytes with the terminating zero, so the comparison covers the whole magic field.
constexpr char Magic[12] = "ElecbyteAIB";
constexpr std::int32_t FormatVersion = 0x100;
constexpr int Year = 2013;
constexpr int Month = 8;
constexpr int Day = 11;
constexpr int BlockSize = 64;
constexpr unsigned LoadCapacity = 80;

// Read from the file as raw memory, so the order and sizes of the fields must not change.
struct Header
{
    char magic[12];
    std::int32_t version;
    std::uint16_t year;
    std::uint8_t month;
    std::uint8_t day;
    unsigned char unused[44];
};
static_assert(sizeof(Header) == 64, "file layout");

bool checkHeader(const Header& header)
{
    if (std::memcmp(header.magic, Magic, sizeof Magic) != 0) {
        MGameSystem::error("Not an AI file\n");
        return false;
    }
    if (header.version != FormatVersion) {
        MGameSystem::error("Incorrect AI version\n");
        return false;
    }
    if (header.year != Year || header.month != Month || header.day != Day) {
        // When only the day differs, Month equals the header's month, so the message shows the
        // header's date either way.
        const int month = header.year != Year || header.month != Month ? header.month : Month;
        MGameSystem::error("Different MUGEN version for AI hints: %i.%02i.%02i\n", header.year, month, header.day);
        return false;
    }
    return true;
}

// Reads a count and its tables into the map; false on a short read or a full map.
bool readTables(MFile& file, MGroupedMap<MAITable>& map)
{
    std::int32_t count = 0;
    if (file.read(&count, sizeof count, 1) != 1)
        return false;
    for (std::int32_t i = 0; i < count; ++i) {
        MAITable table;
        if (file.read(&table, sizeof table, 1) != 1)
            return false;
        const int slot = map.insert(0, table.stateNo);
        // The maps are made with growth 0, so a file with more tables than they can hold ends the
        // load here.
        if (slot < 0) {
            MGameSystem::error("Out of AI learning space\n");
            return false;
        }
        *map.itemAt(slot) = table;
    }
    return true;
}

void mergeInto(MGroupedMap<MAITable>* mine, MGroupedMap<MAITable>* theirs)
{
    if (!mine || !theirs)
        return;
    for (MAITable* table = theirs->getFirst(); table; table = theirs->getNext()) {
        const int found = mine->find(0, table->stateNo);
        if (found >= 0) {
            // Any lets all three contact forms merge, since a stored table is not tied to one
            // contact result.
            mine->itemAt(found)->update(table, MAITable::Any);
            continue;
        }
        const int slot = mine->insert(0, table->stateNo);
        // A full map drops this table and the merge goes on with the next.
        if (slot >= 0)
            *mine->itemAt(slot) = *table;
    }
}

} // namespace

bool MAIHints::init(unsigned capacity)
{
    ground.reset(new (std::nothrow) MGroupedMap<MAITable>(capacity, 0));
    air.reset(new (std::nothrow) MGroupedMap<MAITable>(capacity, 0));
    // If either map fails, both are dropped, so isEmpty holds after a failure.
    if (!ground || !ground->isValid() || !air || !air->isValid()) {
        ground.reset();
        air.reset();
        return false;
    }
    // 256 / 64 gives four blocks, and only the first four bytes of each are written.
    for (int block = 0; block < FixedBlockSize / BlockSize; ++block) {
        const std::int32_t empty = -1;
        std::memcpy(fixedBlock + block * BlockSize, &empty, sizeof empty);
    }
    return true;
}

void MAIHints::reset()
{
    ground.reset();
    air.reset();
    std::memset(fixedBlock, 0, sizeof fixedBlock);
}

bool MAIHints::load(const char* path)
{
    reset();
    if (!init(LoadCapacity))
        return false;
    MFile file;
    if (!file.open(path, "rb"))
        return false;
    Header header;
    if (file.read(&header, sizeof header, 1) != 1) {
        MGameSystem::error("Error reading file header\n");
        return false;
    }
    if (!checkHeader(header) || !readTables(file, *ground) || !readTables(file, *air))
        return false;
    // Read into a local buffer first, so a short read leaves the empty blocks from init untouched.
    unsigned char block[FixedBlockSize];
    if (file.read(block, sizeof block, 1) != 1)
        return false;
    std::memcpy(fixedBlock, block, sizeof block);
    return true;
}

bool MAIHints::save(const char*) const
{
    return true;
}

bool MAIHints::hasTables() const
{
    return (ground && ground->count() > 0) || (air && air->count() > 0);
}

void MAIHints::update(MAIHints& other)
{
    // Only the tables are merged; fixedBlock keeps its own content.
    mergeInto(ground.get(), other.ground.get());
    mergeInto(air.get(), other.air.get());
}

} // namespace Engine
