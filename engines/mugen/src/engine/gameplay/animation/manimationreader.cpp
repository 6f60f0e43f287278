/*
 * Parses animation text into a set of actions. read() sizes the set, then walks the action
 * sections; each one is scanned twice, first to count its elements and lines, then to build them.
 * Control lines gather loop, interpolation and box data in the current element until an element
 * line completes it and it moves into the current action, which in turn moves into the set. What
 * has not moved yet stays in the reader's members, so a failing step can simply return false and
 * leave the release to discardAction().
 */
#include "manimationreader.h"

#include "engine/gameplay/animation/manimations.h"
#include "engine/gameplay/animation/mclsns.h"
#include "engine/platform/mtextfile.h"
#include "engine/support/criticalerror.h"
#include "engine/support/mlogger.h"
#include "engine/support/mstring.h"
#include "engine/support/saturated.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace Engine {

namespace {

constexpr char ActionPrefix[] = "begin action ";
constexpr int ColumnCount = 10;

// Lines that begin with a digit or a minus are elements; the rest are handled as control lines.
// Counting and reading share this test, so the two passes agree.
bool isElementLine(const char* line)
{
    return *line == '-' || (*line >= '0' && *line <= '9');
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool startsWith(const char* line, const char* prefix)
{
    return strncasecmp(line, prefix, std::strlen(prefix)) == 0;
}

// A column of an element line: its text up to the next comma.
struct Column
{
    // Points into the line and is not cut at the comma, so the number parsers must stop there by
    // themselves.
    const char* text;
    bool empty;
};

// Splits at commas; a trailing empty column does not count, an empty one between commas
// does. Returns the count and the position where reading stopped.
int splitColumns(const char* line, Column (&columns)[ColumnCount], const char*& stop)
{
    // For example "1,2,,4," gives four columns, the third marked empty: the last comma leaves
    // nothing behind it to start a fifth.
    int count = 0;
    const char* p = line;
    while (count < ColumnCount) {
        while (isBlank(*p))
            ++p;
        if (!*p)
            break;
        const char* end = std::strchr(p, ',');
        columns[count++] = {p, *p == ','};
        if (!end) {
            p += std::strlen(p);
            break;
        }
        p = end + 1;
    }
    stop = p;
    return count;
}

float readFloat(const Column& column)
{
    return column.empty ? 0.0f : strToReal32(column.text);
}

int readInt(const char* text)
{
    // An empty column gives 0, since strtol finds no digits before the comma; values beyond the
    // int range are clamped.
    return saturated(std::strtol(text, nullptr, 10));
}

// Letters may come in either order or case: "H" gives 1, "V" 2 and "VH" 3. Other characters are
// ignored.
int readFlip(const char* text)
{
    int flip = 0;
    for (; *text && *text != ','; ++text) {
        if (*text == 'h' || *text == 'H')
            flip |= 1;
        else if (*text == 'v' || *text == 'V')
            flip |= 2;
    }
    return flip;
}

void readBlend(const char* text, MRenderPacket& packet)
{
    const char kind = char(std::tolower(static_cast<unsigned char>(*text)));
    if (kind == 's') {
        packet.trans = 2;
        packet.srcAlpha = 1;
        packet.dstAlpha = 1;
    } else if (kind == 'a') {
        packet.trans = 1;
        // "AS256D128" gives source 256/256 = 1 and destination 128/256 = 0.5. Without a D part the
        // destination is 0.
        const char* p = text + 1;
        if (*p == 's' || *p == 'S') {
            packet.srcAlpha = float(readInt(p + 1)) / 256.0f;
            ++p;
            while (*p >= '0' && *p <= '9')
                ++p;
            packet.dstAlpha = (*p == 'd' || *p == 'D') ? float(readInt(p + 1)) / 256.0f : 0.0f;
        } else {
            packet.srcAlpha = 1;
            // A plain "A" adds at full strength, while "A1" halves the destination.
            packet.dstAlpha = *p == '1' ? 0.5f : 1.0f;
        }
    } else {
        // Unknown kinds leave the packet without the Blend flag.
        return;
    }
    packet.flags |= MRenderPacket::Blend;
}

// Truncated toward zero, kept inside the int range.
std::int32_t scaled(std::int32_t value, float scale)
{
    // Worked out in double so that a large product can be compared with the int limits before the
    // cast: 7 at scale 0.5 gives 3, and -7 gives -3.
    const double v = double(value) * double(scale);
    return v >= double(INT_MAX) ? INT_MAX : v <= double(INT_MIN) ? INT_MIN : std::int32_t(v);
}

template <typename T>
void order(T& a, T& b)
{
    if (a > b)
        std::swap(a, b);
}

// Past the next ',' (unless first), then on the next '-' or digit; null at the line's end.
const char* nextValue(const char* p, bool first)
{
    if (!first) {
        p = std::strchr(p, ',');
        if (!p)
            return nullptr;
        ++p;
    }
    while (*p && *p != '-' && !(*p >= '0' && *p <= '9'))
        ++p;
    return *p ? p : nullptr;
}

} // namespace

MAnimationReader::MAnimationReader(MTextFile& text, bool depth, const int* wanted)
    : m_text(text), m_depth(depth), m_wanted(wanted)
{
}

MAnimationReader::~MAnimationReader()
{
    // Covers an action still half read when the reader goes away; after a completed one the action
    // is already empty.
    discardAction();
}

// Needs a list: m_wanted must not be null here, and -1 must end it.
int MAnimationReader::wantedCount() const
{
    int count = 0;
    while (m_wanted[count] != -1)
        ++count;
    return count;
}

bool MAnimationReader::isWanted(int number) const
{
    if (!m_wanted)
        return true;
    for (const int* w = m_wanted; *w != -1; ++w)
        if (*w == number)
            return true;
    return false;
}

std::unique_ptr<MAnimations> MAnimationReader::read()
{
    // An upper bound: repeated or empty sections use no entry, and neither do wanted numbers
    // missing from the text.
    const unsigned capacity = m_wanted ? unsigned(wantedCount()) : m_text.sectionCount(ActionPrefix, false);
    if (capacity == 0) {
        std::snprintf(g_lastError, sizeof(g_lastError), "Need at least one action");
        return nullptr;
    }
    m_set.reset(new (std::nothrow) MAnimations(capacity));
    if (!m_set || !m_set->isValid())
        return nullptr;
    m_text.setCurrentSection(-1);
    while (const char* header = m_text.nextSection(ActionPrefix)) {
        // Skips one character before the prefix and then its 13 characters, so "[Begin Action
        // 200]" is parsed from "200]".
        const int number = std::atoi(header + 1 + sizeof(ActionPrefix) - 1);
        // The first stored section of a number wins; later ones are passed over without being
        // parsed.
        if (!isWanted(number) || m_set->find(0, number) >= 0)
            continue;
        if (!readAction(header)) {
            discardAction();
            // Dropping the set also destroys the actions already stored, so the caller gets a
            // complete set or none.
            m_set.reset();
            return nullptr;
        }
    }
    return std::move(m_set);
}

// Reading goes through here in the second pass so that m_linesRead stays in step; readBoxGroup()
// subtracts it from m_lines.
const char* MAnimationReader::nextLine()
{
    const char* line = m_text.nextParameter();
    if (line)
        ++m_linesRead;
    return line;
}

int MAnimationReader::countElements()
{
    int elements = 0;
    m_lines = 0;
    while (const char* line = m_text.nextParameter()) {
        ++m_lines;
        if (isElementLine(line))
            ++elements;
    }
    // The rewind lets the second pass start at the section's first line, with the read counter
    // back at 0 to match.
    m_text.resetSectionParameter();
    m_linesRead = 0;
    return elements;
}

bool MAnimationReader::readAction(const char* header)
{
    m_header = header;
    const int number = std::atoi(header + 1 + sizeof(ActionPrefix) - 1);
    const int count = countElements();
    if (count == 0) {
        MLogger::log(5, "Action %i must have at least 1 element.", number);
        // Not a failure: the action is left out of the set, and a later section with the same
        // number may still fill it.
        return true;
    }
    m_action = MAnimation();
    std::unique_ptr<MGroupedMap<MAnimElement>> elements(new (std::nothrow) MGroupedMap<MAnimElement>(unsigned(count), 0));
    if (!elements || !elements->isValid())
        return false;
    // From here m_action owns the map, so discardAction() can free it if an element fails.
    m_action.elements = elements.release();
    m_action.elementCount = count;
    // Default boxes last for one action only; kept longer, they would leak into the next.
    m_defaults[0] = m_defaults[1] = nullptr;
    m_startTime = 0;
    for (m_elementIndex = 0; m_elementIndex < count; ++m_elementIndex)
        if (!readElement(m_elementIndex))
            return false;
    if (m_set->add(0, number, m_action) < 0)
        return false;
    // The set's copy now owns the element map. Forgetting it here keeps discardAction() from
    // destroying it a second time.
    m_action = MAnimation();
    return true;
}

bool MAnimationReader::readElement(int index)
{
    m_element = MAnimElement();
    m_loopStart = false;
    // Control lines count for the element line that follows them, so they are gathered until that
    // line arrives. Running out of lines first is an error.
    while (const char* line = nextLine()) {
        if (!isElementLine(line)) {
            if (!readControlLine(line))
                return false;
            continue;
        }
        return readElementLine(line) && storeElement(index);
    }
    return failElement();
}

bool MAnimationReader::storeElement(int index)
{
    MCLSNs** own[2] = {&m_element.clsn1, &m_element.clsn2};
    for (int kind = 0; kind < 2; ++kind) {
        // Boxes given for this element win over the action's default. A shared default gains one
        // reference for each element that takes it, matching the release made when that element is
        // destroyed.
        if (!*own[kind] && m_defaults[kind]) {
            m_defaults[kind]->addReference();
            *own[kind] = m_defaults[kind];
        }
    }
    m_element.startTime = m_startTime;
    if (m_loopStart) {
        m_action.loopStartTime = m_startTime;
        m_action.loopStartElement = index;
    }
    // Times 5, 3, -1 start at 0, 5 and 8 and take the duration through 5 and 8 to -1. Once -1, it
    // stays so whatever follows.
    if (m_element.time < 0)
        m_action.duration = -1;
    else if (m_action.duration != -1)
        m_action.duration = saturatedSum(m_action.duration, m_element.time);
    m_startTime = saturatedSum(m_startTime, m_element.time);
    // On failure m_element keeps its boxes, and discardAction() releases them.
    if (m_action.elements->add(0, index, m_element) < 0)
        return false;
    // The map holds the box references now.
    m_element = MAnimElement();
    return true;
}

bool MAnimationReader::readControlLine(const char* line)
{
    if (startsWith(line, "loopstart")) {
        m_loopStart = true;
        return true;
    }
    if (startsWith(line, "interpolate"))
        return readInterpolation(line + std::strlen("interpolate"));
    // Box lines are skipped when only certain actions are wanted. The test of line[4] makes sure
    // there is a kind character, so that readBoxGroup() may look at line[5].
    if (!m_wanted && startsWith(line, "clsn") && line[4])
        return readBoxGroup(line);
    // Other control lines are ignored rather than refused.
    return true;
}

bool MAnimationReader::readInterpolation(const char* text)
{
    while (isBlank(*text))
        ++text;
    // The flag lands on the element that follows the line, and playback reads it from the upcoming
    // element to blend towards it.
    if (startsWith(text, "offset"))
        m_element.interpolateOffset = 1;
    else if (startsWith(text, "blend"))
        m_element.interpolateBlend = 1;
    else if (startsWith(text, "scale"))
        m_element.interpolateScale = 1;
    else if (startsWith(text, "angle"))
        m_element.interpolateAngle = 1;
    else {
        MLogger::log(3, "Unrecognized Interpolate type: %s\n", text);
        return failElement();
    }
    return true;
}

bool MAnimationReader::readElementLine(const char* line)
{
    Column columns[ColumnCount];
    const char* stop = nullptr;
    const int count = splitColumns(line, columns, stop);
    // Group, image, both offsets and the time are required; flip, blend, scales and angle are
    // optional.
    if (count < 5) {
        std::snprintf(g_lastError, sizeof(g_lastError), "Too few arguments on element %i of %s:\n%s (%i)",
                      m_elementIndex + 1, m_header, stop, count);
        return false;
    }
    MAnimElement& e = m_element;
    MRenderPacket& packet = e.packet;
    e.group = readInt(columns[0].text);
    e.image = readInt(columns[1].text);
    packet.posX = readFloat(columns[2]);
    packet.posY = readFloat(columns[3]);
    packet.flags |= MRenderPacket::Position;
    e.time = readInt(columns[4].text);
    // The flag is set only when a flip letter was found, so an empty column leaves the packet
    // unflipped.
    if (count > 5 && (packet.flip = readFlip(columns[5].text)) != 0)
        packet.flags |= MRenderPacket::Flip;
    if (count > 6)
        readBlend(columns[6].text, packet);
    if (count > 7) {
        packet.scaleX = readFloat(columns[7]);
        packet.flags |= MRenderPacket::InnerScale;
    }
    // With an x scale alone, scaleY keeps the value the packet started with.
    if (count > 8)
        packet.scaleY = readFloat(columns[8]);
    if (count > 9) {
        packet.angleZ = readFloat(columns[9]);
        packet.flags |= MRenderPacket::Angles;
    }
    return true;
}

bool MAnimationReader::readBoxGroup(const char* line)
{
    const int kind = line[4] - '0';
    // Kinds other than 1 and 2 are skipped without an error.
    if (kind != 1 && kind != 2)
        return true;
    MCLSNs*& own = kind == 1 ? m_element.clsn1 : m_element.clsn2;
    // A second group of the same kind before one element replaces the first, whose reference is
    // dropped here.
    if (own)
        own->release();
    own = nullptr;
    const bool isDefault = line[5] == 'd' || line[5] == 'D';
    // "Clsn2Default" is 12 characters and "Clsn2" is 5. The length is checked before stepping over
    // them, so a shorter line fails instead of being searched past its end.
    const std::size_t skip = isDefault ? 12 : 5;
    const char* colon = std::strlen(line) >= skip ? std::strchr(line + skip, ':') : nullptr;
    if (!colon)
        return failBoxes(kind);
    const char* p = colon + 1;
    while (*p == ' ')
        ++p;
    if (!(*p >= '0' && *p <= '9'))
        return failBoxes(kind);
    // Each box takes a line: a count beyond the lines left could never be filled.
    const long announced = std::strtol(p, nullptr, 10);
    // With 10 lines in the section and 4 read, an announced 50 is cut to 6, which bounds the
    // allocation by the text itself.
    const unsigned left = m_lines - m_linesRead;
    const unsigned count = announced > long(left) || announced < 0 ? left : unsigned(announced);
    own = MCLSNs::create(count);
    if (!own || !readBoxes(kind, own))
        return failBoxes(kind);
    if (isDefault) {
        // Kind 1 sets the value 4 and kind 2 the value 8.
        m_element.defaultBoxes |= 1 << (kind + 1);
        // Borrowed from the element, which holds the reference; storeElement() adds more for later
        // elements.
        m_defaults[kind - 1] = own;
    } else {
        // An ordinary group also ends the default of its kind: later elements without boxes get
        // none until another default appears.
        m_defaults[kind - 1] = nullptr;
    }
    return true;
}

bool MAnimationReader::readBoxes(int kind, MCLSNs* set)
{
    // The loop ends early if the section runs out, leaving the set with the boxes appended so far.
    for (std::int32_t i = 0; i < set->count; ++i) {
        const char* line = nextLine();
        if (!line)
            break;
        MCLSN box;
        if (!startsWith(line, "clsn") || !readBox(line, box)) {
            // The element's field is cleared along with the release, or discardAction() would
            // release the same set again.
            set->release();
            (kind == 1 ? m_element.clsn1 : m_element.clsn2) = nullptr;
            return false;
        }
        set->append(box);
    }
    return true;
}

bool MAnimationReader::readBox(const char* line, MCLSN& box) const
{
    // Starting at '=' keeps the digits of the "Clsn2[0]" part from being read as coordinates.
    const char* p = std::strchr(line, '=');
    if (!p)
        return false;
    ++p;
    std::int32_t* values[6] = {&box.x1, &box.y1, &box.x2, &box.y2, &box.z1, &box.z2};
    const int wanted = m_depth ? 6 : 4;
    for (int i = 0; i < wanted; ++i) {
        p = nextValue(p, i == 0);
        if (!p) {
            // The depth pair is optional.
            if (i >= 4)
                break;
            return false;
        }
        *values[i] = readInt(p);
    }
    // Corners may be given in any order: "-10, 0, 20, -80" becomes x -10 to 20 and y -80 to 0.
    order(box.x1, box.x2);
    order(box.y1, box.y2);
    order(box.z1, box.z2);
    if (g_clsnScale.x != 1.0f) {
        box.x1 = scaled(box.x1, g_clsnScale.x);
        box.x2 = scaled(box.x2, g_clsnScale.x);
    }
    if (g_clsnScale.y != 1.0f) {
        // Indices 1 and 3 are the y pair, 4 and 5 the depth pair: depth follows the y scale.
        for (int i : {1, 3, 4, 5})
            *values[i] = scaled(*values[i], g_clsnScale.y);
    }
    return true;
}

// Returns false so that callers can report and fail in one statement; the element is numbered from
// 1 in the message.
bool MAnimationReader::failElement() const
{
    std::snprintf(g_lastError, sizeof(g_lastError), "Error reading line in %s elem %i", m_header, m_elementIndex + 1);
    return false;
}

bool MAnimationReader::failBoxes(int kind) const
{
    std::snprintf(g_lastError, sizeof(g_lastError), "Error in clsn%d in %s elem %i", kind, m_header, m_elementIndex);
    return false;
}

void MAnimationReader::discardAction()
{
    m_element.destroy();
    m_action.destroy();
    m_action = MAnimation();
}

} // namespace Engine
