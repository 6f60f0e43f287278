#include "hqx.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// The hqx rules are written once, for the top-left corner of the output block, as shapes
// of the corner's neighbourhood (flat, one edge different, both edges different, part of a
// diagonal line); the other three corners are the same rules mirrored. From them every
// filter builds, at compile time, one table of 256 patterns giving each block pixel its mix,
// or two mixes chosen by the second test of one corner's edge pair.

namespace {

using Word = std::uint32_t;

// The neighbours w1..w9 are indexes 0..8; the roles name them as seen from one corner:
// the centre, the corner neighbour, the vertical (U) and horizontal (L) edge neighbours,
// the far corners along U and along L, the far edges across from L and U, the opposite
// corner.
enum Role : std::uint8_t { C, K, U, L, FU, FL, OU, OL, X, RoleCount };

constexpr std::uint8_t roleAt[4][RoleCount] = {
    // C  K  U  L  FU FL OU OL X
    {4, 0, 1, 3, 2, 6, 5, 7, 8}, // top-left
    {4, 2, 1, 5, 0, 8, 3, 7, 6}, // top-right
    {4, 6, 7, 3, 8, 0, 5, 1, 2}, // bottom-left
    {4, 8, 7, 5, 6, 2, 3, 1, 0}, // bottom-right
};
constexpr int patternBit[9] = {0, 1, 2, 3, -1, 4, 5, 6, 7};
// The corner on the other side of the U edge.
constexpr int acrossU[4] = {1, 0, 3, 2};

enum Shape : std::uint8_t {
    Flat,        // both edge neighbours similar
    EdgeU0,      // U differs, corner similar
    EdgeU1,      // U differs, corner differs
    EdgeU1Diag,  // EdgeU1 beside a diagonal line through the corner across U
    EdgeL0,
    EdgeL1,
    EdgeL1Diag,
    Sharp,       // both edges differ and differ from each other: keep the centre
    Soft,        // both edges differ and differ from each other: soften towards the corner
    CornerSoft,  // both edges differ but are alike: round the corner
    CornerSharp, // the same where the edge continues
    Corner70,    // the same with the far edges different too
    Corner100,   // the same with every neighbour different
    DiagU,       // a diagonal line through the corner, going on along U
    DiagL,       // the same going on along L
    NoShape
};

// What one corner of a pattern becomes: one shape, or two chosen by the second test of the
// edge pair of corner `test`.
struct Outcome
{
    int test = -1;
    Shape ifDiff = Flat;
    Shape ifSimilar = Flat;
};

constexpr Outcome cornerOutcome(unsigned pattern, int corner)
{
    bool bit[RoleCount] = {};
    for (int r = K; r < RoleCount; ++r)
        bit[r] = (pattern >> patternBit[roleAt[corner][r]]) & 1;
    const bool k = bit[K], u = bit[U], l = bit[L], fu = bit[FU], fl = bit[FL], ou = bit[OU], ol = bit[OL],
               x = bit[X];
    if (!u && !l)
        return {-1, Flat, Flat};
    if (u != l) {
        if (!k)
            return {-1, u ? EdgeU0 : EdgeL0, u ? EdgeU0 : EdgeL0};
        // The corner across the differing edge is a diagonal line through our corner
        // neighbour: its own corner, far corner and far edges are alike.
        const bool edgeU = u;
        const bool across = edgeU ? ou && !fu && !x && !ol : ol && !fl && !x && !ou;
        const Shape plain = edgeU ? EdgeU1 : EdgeL1;
        if (!across)
            return {-1, plain, plain};
        const int other = edgeU ? acrossU[corner] : corner ^ 2;
        return {other, plain, edgeU ? EdgeU1Diag : EdgeL1Diag};
    }
    if (!k && fu != fl && !ou && !ol)
        return {corner, Soft, fu ? DiagU : DiagL};
    if (ou && ol)
        return {corner, k ? Sharp : Soft, k ? Corner100 : Corner70};
    if (k || ou || ol)
        return {corner, Sharp, CornerSharp};
    return {corner, Soft, CornerSoft};
}

// A mean of up to three neighbours with weights whose sum is a power of two.
struct Mix
{
    std::uint8_t n[3] = {4, 4, 4};
    std::uint8_t w[3] = {1, 0, 0};
    std::uint8_t shift = 0;
};

struct RoleMix
{
    Role r[3];
    std::uint8_t w[3];
};

// One block pixel of a shape, in the top-left corner's coordinates.
struct Emit
{
    Shape shape;
    std::uint8_t row, column;
    RoleMix mix;
};

constexpr RoleMix copy = {{C, C, C}, {1, 0, 0}};
constexpr RoleMix m2(Role a, int wa, Role b, int wb) { return {{a, b, C}, {std::uint8_t(wa), std::uint8_t(wb), 0}}; }
constexpr RoleMix m3(Role a, int wa, Role b, int wb, Role c, int wc)
{
    return {{a, b, c}, {std::uint8_t(wa), std::uint8_t(wb), std::uint8_t(wc)}};
}

constexpr Emit hq2xRules[] = {
    {Flat, 0, 0, m3(C, 2, U, 1, L, 1)},       {EdgeU0, 0, 0, m3(C, 2, K, 1, L, 1)},
    {EdgeU1, 0, 0, m2(C, 3, L, 1)},           {EdgeU1Diag, 0, 0, m3(C, 5, U, 2, L, 1)},
    {EdgeL0, 0, 0, m3(C, 2, K, 1, U, 1)},     {EdgeL1, 0, 0, m2(C, 3, U, 1)},
    {EdgeL1Diag, 0, 0, m3(C, 5, L, 2, U, 1)}, {Sharp, 0, 0, copy},
    {Soft, 0, 0, m2(C, 3, K, 1)},             {CornerSoft, 0, 0, m3(C, 2, U, 1, L, 1)},
    {CornerSharp, 0, 0, m3(C, 2, U, 1, L, 1)}, {Corner70, 0, 0, m3(C, 6, U, 1, L, 1)},
    {Corner100, 0, 0, m3(C, 14, U, 1, L, 1)}, {DiagU, 0, 0, m3(C, 2, U, 3, L, 3)},
    {DiagL, 0, 0, m3(C, 2, U, 3, L, 3)},
};

// Block pixel (0, 1) is the middle of the U side, (1, 0) of the L side; the sides and the
// centre not named by a corner's shape keep their defaults.
constexpr Emit hq3xRules[] = {
    {Flat, 0, 0, m3(C, 2, U, 1, L, 1)},
    {EdgeU0, 0, 0, m2(C, 3, K, 1)},
    {EdgeU1, 0, 0, m2(C, 3, L, 1)},
    {EdgeU1Diag, 0, 0, m3(C, 2, U, 1, L, 1)},
    {EdgeU1Diag, 0, 1, m2(C, 1, U, 3)},
    {EdgeL0, 0, 0, m2(C, 3, K, 1)},
    {EdgeL1, 0, 0, m2(C, 3, U, 1)},
    {EdgeL1Diag, 0, 0, m3(C, 2, U, 1, L, 1)},
    {EdgeL1Diag, 1, 0, m2(C, 1, L, 3)},
    {Sharp, 0, 0, copy},
    {Soft, 0, 0, m2(C, 3, K, 1)},
    {CornerSoft, 0, 0, m3(C, 2, U, 1, L, 1)},
    {CornerSharp, 0, 0, m3(C, 2, U, 7, L, 7)},
    {CornerSharp, 0, 1, m2(C, 7, U, 1)},
    {CornerSharp, 1, 0, m2(C, 7, L, 1)},
    {Corner70, 0, 0, m3(C, 2, U, 1, L, 1)},
    {Corner100, 0, 0, m3(C, 2, U, 1, L, 1)},
    {DiagU, 0, 0, m2(U, 1, L, 1)},
    {DiagU, 0, 1, m2(C, 1, U, 3)},
    {DiagU, 1, 0, m2(C, 3, L, 1)},
    {DiagL, 0, 0, m2(U, 1, L, 1)},
    {DiagL, 1, 0, m2(C, 1, L, 3)},
    {DiagL, 0, 1, m2(C, 3, U, 1)},
};

constexpr Emit hq4xRules[] = {
    {Flat, 0, 0, m3(C, 2, U, 1, L, 1)},        {Flat, 0, 1, m3(C, 5, U, 2, L, 1)},
    {Flat, 1, 0, m3(C, 5, L, 2, U, 1)},        {Flat, 1, 1, m3(C, 6, U, 1, L, 1)},
    {EdgeU0, 0, 0, m2(C, 5, K, 3)},            {EdgeU0, 0, 1, m2(C, 3, K, 1)},
    {EdgeU0, 1, 0, m3(C, 5, L, 2, K, 1)},      {EdgeU0, 1, 1, m2(C, 7, K, 1)},
    {EdgeU1, 0, 0, m2(C, 5, L, 3)},            {EdgeU1, 0, 1, m2(C, 7, L, 1)},
    {EdgeU1, 1, 0, m2(C, 5, L, 3)},            {EdgeU1, 1, 1, m2(C, 7, L, 1)},
    {EdgeU1Diag, 0, 0, m2(C, 3, U, 1)},        {EdgeU1Diag, 0, 1, m2(C, 1, U, 3)},
    {EdgeU1Diag, 1, 0, m2(C, 5, L, 3)},        {EdgeU1Diag, 1, 1, m2(C, 7, L, 1)},
    {EdgeL0, 0, 0, m2(C, 5, K, 3)},            {EdgeL0, 1, 0, m2(C, 3, K, 1)},
    {EdgeL0, 0, 1, m3(C, 5, U, 2, K, 1)},      {EdgeL0, 1, 1, m2(C, 7, K, 1)},
    {EdgeL1, 0, 0, m2(C, 5, U, 3)},            {EdgeL1, 1, 0, m2(C, 7, U, 1)},
    {EdgeL1, 0, 1, m2(C, 5, U, 3)},            {EdgeL1, 1, 1, m2(C, 7, U, 1)},
    {EdgeL1Diag, 0, 0, m2(C, 3, L, 1)},        {EdgeL1Diag, 1, 0, m2(C, 1, L, 3)},
    {EdgeL1Diag, 0, 1, m2(C, 5, U, 3)},        {EdgeL1Diag, 1, 1, m2(C, 7, U, 1)},
    {Sharp, 0, 0, copy},                       {Sharp, 0, 1, copy},
    {Sharp, 1, 0, copy},                       {Sharp, 1, 1, copy},
    {Soft, 0, 0, m2(C, 5, K, 3)},              {Soft, 0, 1, m2(C, 3, K, 1)},
    {Soft, 1, 0, m2(C, 3, K, 1)},              {Soft, 1, 1, m2(C, 7, K, 1)},
    {CornerSoft, 0, 0, m2(U, 1, L, 1)},        {CornerSoft, 0, 1, m2(C, 1, U, 1)},
    {CornerSoft, 1, 0, m2(C, 1, L, 1)},        {CornerSoft, 1, 1, copy},
    {Corner70, 0, 0, m3(C, 6, U, 1, L, 1)},    {Corner70, 0, 1, m2(C, 7, U, 1)},
    {Corner70, 1, 0, m2(C, 7, L, 1)},          {Corner70, 1, 1, copy},
    {Corner100, 0, 0, m3(C, 2, U, 1, L, 1)},   {Corner100, 0, 1, m2(C, 3, U, 1)},
    {Corner100, 1, 0, m2(C, 3, L, 1)},         {Corner100, 1, 1, copy},
    {CornerSharp, 0, 0, m2(U, 1, L, 1)},       {CornerSharp, 0, 1, m2(C, 1, U, 1)},
    {CornerSharp, 1, 0, m2(C, 1, L, 1)},       {CornerSharp, 1, 1, copy},
    {DiagU, 0, 0, m2(U, 1, L, 1)},             {DiagU, 0, 1, m2(U, 5, L, 3)},
    {DiagU, 1, 0, m3(C, 1, L, 2, U, 1)},       {DiagU, 1, 1, copy},
    {DiagL, 0, 0, m2(U, 1, L, 1)},             {DiagL, 1, 0, m2(L, 5, U, 3)},
    {DiagL, 0, 1, m3(C, 1, U, 2, L, 1)},       {DiagL, 1, 1, copy},
};

// One block pixel of one pattern: `test` 0 for a single mix, else 1 + the corner whose edge
// pair chooses between the two.
struct Cell
{
    std::uint8_t test = 0;
    Mix ifDiff;
    Mix ifSimilar;
};

template <unsigned N>
struct Table
{
    Cell cells[256][N * N];
};

constexpr Mix resolve(const RoleMix& m, int corner)
{
    Mix out;
    int sum = 0;
    for (int t = 0; t < 3; ++t) {
        out.n[t] = roleAt[corner][m.r[t]];
        out.w[t] = m.w[t];
        sum += m.w[t];
    }
    while ((1 << out.shift) < sum)
        ++out.shift;
    return out;
}

template <std::size_t Count>
constexpr const Emit* findEmit(const Emit (&rules)[Count], Shape shape, unsigned row, unsigned column)
{
    for (const Emit& e : rules)
        if (e.shape == shape && e.row == row && e.column == column)
            return &e;
    return nullptr;
}

// The odd block has sides shared by two corners and a centre of its own: a side keeps the
// centre where its edge neighbour differs and leans towards it where it is alike.
template <unsigned N>
constexpr void setDefaults(Cell (&cells)[N * N], unsigned pattern)
{
    if (N != 3)
        return;
    constexpr struct { unsigned pos; std::uint8_t neighbour; } sides[] = {{1, 1}, {3, 3}, {5, 5}, {7, 7}};
    for (const auto& side : sides) {
        Mix m;
        if (!((pattern >> patternBit[side.neighbour]) & 1)) {
            m.n[1] = side.neighbour;
            m.w[0] = 3;
            m.w[1] = 1;
            m.shift = 2;
        }
        cells[side.pos].ifDiff = cells[side.pos].ifSimilar = m;
    }
}

template <unsigned N, std::size_t Count>
constexpr Table<N> buildTable(const Emit (&rules)[Count])
{
    Table<N> table{};
    constexpr unsigned half = (N + 1) / 2;
    for (unsigned pattern = 0; pattern < 256; ++pattern) {
        Cell(&cells)[N * N] = table.cells[pattern];
        setDefaults<N>(cells, pattern);
        bool taken[N * N] = {};
        for (int corner = 0; corner < 4; ++corner) {
            const Outcome o = cornerOutcome(pattern, corner);
            for (unsigned i = 0; i < half; ++i) {
                for (unsigned j = 0; j < half; ++j) {
                    const Emit* d = findEmit(rules, o.ifDiff, i, j);
                    const Emit* s = findEmit(rules, o.ifSimilar, i, j);
                    if (!d && !s)
                        continue;
                    const unsigned row = corner & 2 ? N - 1 - i : i;
                    const unsigned column = corner & 1 ? N - 1 - j : j;
                    Cell& cell = cells[row * N + column];
                    if (taken[row * N + column])
                        continue;
                    taken[row * N + column] = true;
                    const Mix fallback = cell.ifDiff;
                    cell.ifDiff = d ? resolve(d->mix, corner) : fallback;
                    cell.ifSimilar = s ? resolve(s->mix, corner) : fallback;
                    cell.test = o.test < 0 ? 0 : std::uint8_t(o.test + 1);
                }
            }
        }
    }
    return table;
}

constexpr Table<2> hq2xTable = buildTable<2>(hq2xRules);
constexpr Table<3> hq3xTable = buildTable<3>(hq3xRules);
constexpr Table<4> hq4xTable = buildTable<4>(hq4xRules);

// The similarity key of red and green: luminance and two colour differences.
struct Key
{
    int y, u, v;
};

inline Key keyOf(Word w)
{
    const int r = int(w >> 16 & 0xff), g = int(w >> 8 & 0xff);
    // >> on a negative int is an arithmetic shift here: floor division by 4.
    return {(r + 2 * g) >> 2, 128 + ((r - g) >> 2), 128 + ((r + g) >> 3)};
}

inline bool differ(const Key& a, const Key& b)
{
    return std::abs(a.y - b.y) > 48 || std::abs(a.u - b.u) > 7 || std::abs(a.v - b.v) > 6;
}

constexpr Word reducedMask = 0xf8fcf8;

inline Word mix(const Mix& m, const Word* w, const Word* c)
{
    if (m.w[1] == 0)
        return c[m.n[0]] | (w[m.n[0]] & 0xff000000u);
    Word rb = 0, g = 0, a = 0;
    for (int t = 0; t < 3 && m.w[t]; ++t) {
        const Word cw = c[m.n[t]];
        rb += m.w[t] * (cw & 0xf800f8u);
        g += m.w[t] * (cw & 0x00fc00u);
        a += m.w[t] * (w[m.n[t]] >> 24);
    }
    return (a >> m.shift) << 24 | ((rb >> m.shift) & 0xff00ffu) | ((g >> m.shift) & 0xff00u);
}

// The edge pairs of the four corners' second tests: (w4, w2), (w2, w6), (w8, w4), (w6, w8).
constexpr std::uint8_t testPair[4][2] = {{3, 1}, {1, 5}, {7, 3}, {5, 7}};

template <unsigned N>
void hqxFilter(const Table<N>& table, const unsigned char* source, unsigned char* destination, unsigned int width,
               unsigned int height, unsigned int pitch)
{
    if (width == 0 || height == 0)
        return;
    const Word* src = reinterpret_cast<const Word*>(source);
    // Offsets in size_t: N * height * pitch passes 2^32 on large images.
    const std::size_t rowStep = std::size_t(4) * N * width + std::size_t(N - 1) * pitch;
    for (unsigned int y = 0; y < height; ++y) {
        const Word* above = src + std::size_t(y > 0 ? y - 1 : y) * width;
        const Word* line = src + std::size_t(y) * width;
        const Word* below = src + std::size_t(y + 1 < height ? y + 1 : y) * width;
        unsigned char* out = destination + std::size_t(y) * rowStep;
        for (unsigned int x = 0; x < width; ++x) {
            const unsigned int left = x > 0 ? x - 1 : x;
            const unsigned int right = x + 1 < width ? x + 1 : x;
            const Word w[9] = {above[left], above[x], above[right], line[left],  line[x],
                               line[right], below[left], below[x], below[right]};
            Word c[9];
            for (int k = 0; k < 9; ++k)
                c[k] = w[k] & reducedMask;

            const Key centre = keyOf(w[4]);
            unsigned pattern = 0;
            for (int k = 0; k < 9; ++k) {
                if (k == 4 || w[k] == w[4])
                    continue;
                if (differ(keyOf(w[k]), centre))
                    pattern |= 1u << patternBit[k];
            }

            // Each corner's second test runs once, when a cell asks for it.
            unsigned tested = 0, different = 0;
            const Cell* cells = table.cells[pattern];
            unsigned char* block = out + std::size_t(4) * N * x;
            for (unsigned i = 0; i < N; ++i) {
                Word* row = reinterpret_cast<Word*>(block + std::size_t(i) * pitch);
                for (unsigned j = 0; j < N; ++j) {
                    const Cell& cell = cells[i * N + j];
                    const Mix* m = &cell.ifDiff;
                    if (cell.test) {
                        const unsigned t = cell.test - 1u;
                        if (!(tested >> t & 1)) {
                            tested |= 1u << t;
                            if (differ(keyOf(c[testPair[t][0]]), keyOf(c[testPair[t][1]])))
                                different |= 1u << t;
                        }
                        if (!(different >> t & 1))
                            m = &cell.ifSimilar;
                    }
                    row[j] = mix(*m, w, c);
                }
            }
        }
    }
}

} // namespace

void HQ2X_Filter(unsigned char* source, unsigned char* destination, unsigned int width, unsigned int height,
                 unsigned int pitch)
{
    hqxFilter<2>(hq2xTable, source, destination, width, height, pitch);
}

void HQ3X_Filter(unsigned char* source, unsigned char* destination, unsigned int width, unsigned int height,
                 unsigned int pitch)
{
    hqxFilter<3>(hq3xTable, source, destination, width, height, pitch);
}

void HQ4X_Filter(unsigned char* source, unsigned char* destination, unsigned int width, unsigned int height,
                 unsigned int pitch)
{
    hqxFilter<4>(hq4xTable, source, destination, width, height, pitch);
}
