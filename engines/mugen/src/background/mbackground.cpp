/*
 * Keeps the settings of a background element in step with the text lines of its block. Reading
 * rebuilds the whole settings record from the enabled lines, and the getters reach that record
 * through settings(), which refreshes it first. Writing goes the other way: a setter compares the
 * wanted value with the current one, then changes, drops or appends a line, and the record follows
 * once that line is read. Edits that touch several lines are bracketed by beginChange() and
 * endChange(). Some blend and parallax setters also put values straight into the record before
 * they edit the text.
 */
#include "mbackground.h"

#include "background/mbackgrounddef.h"
#include "background/mkeylines.h"
#include "nodes/mvalue.h"

#include "kv/code/animationcode.h"
#include "kv/code/animations.h"
#include "kv/code/codedocument.h"
#include "kv/image/imageinfo.h"
#include "kv/media/sprite.h"
#include "kv/media/sprites.h"
#include "kv/project/project.h"

#include <QVector>

#include <cmath>

namespace {

using namespace MDescriptorIds;

// Numbers missing at the end of a line count as 0, so a sin line holding only an amplitude gets
// period 0 and offset 0.
double at(const QVector<double>& numbers, int i)
{
    return i < numbers.size() ? numbers.at(i) : 0;
}

QPointF pairOf(const MValue* line)
{
    return line->asPointF();
}

// toPoint() rounds to the nearest whole number, so 3.6 becomes 4, not 3.
QPoint intPairOf(const MValue* line)
{
    return line->asPointF().toPoint();
}

MBackground::Sin sinOf(const MValue* line)
{
    const QVector<double> n = line->asRealVector();
    return MBackground::Sin{at(n, 0), at(n, 1), at(n, 2)};
}

QRect windowOf(const MValue* line)
{
    return line->asRect();
}

// The keyword id a keyword line holds, without flag bits.
unsigned keywordOf(const MValue* line)
{
    return line->asUInt() & NumberMask;
}

// The tolerance is absolute. It absorbs rounding noise for values around 1, but near 100000
// neighbouring doubles already lie further apart than 1e-12, so there it amounts to an exact
// comparison.
bool sameDouble(double a, double b)
{
    return std::fabs(a - b) <= 1e-12;
}

bool sameSin(const MBackground::Sin& a, const MBackground::Sin& b)
{
    return sameDouble(a.amplitude, b.amplitude) && sameDouble(a.period, b.period) && sameDouble(a.offset, b.offset);
}

// The order has to match the one sinOf() reads: amplitude, period, offset.
QVariantList sinValue(const MBackground::Sin& sin)
{
    return QVariantList{sin.amplitude, sin.period, sin.offset};
}

} // namespace

// The element is attached as soon as it exists, and the destructor undoes this. The newStyle flag
// only matters while document() gives null; after that the document's own version decides, see
// defaultTrans().
MBackground::MBackground(const QTextBlock& block, KV::CodeNode* preceding, unsigned id, const QString& name,
                         const QString& word, bool newStyle)
    : MBG(block, preceding, id, "", NameForm, -1, name, word), m_newStyle(newStyle)
{
    MBackgroundDef::attach(this);
}

// This runs before the base class destructors, so detach() still gets a whole MBackground.
MBackground::~MBackground()
{
    MBackgroundDef::detach(this);
}

void MBackground::valueChanged(const QVariant& value)
{
    // Copied before the base class takes the new value, because headerWord() may answer
    // differently afterwards.
    const QString word = headerWord();
    MBG::valueChanged(value);
    // Letter case does not count: going from "BG" to "bg" keeps the element where it is. A
    // different word takes it out of its definition before attach() runs again, so it is not
    // listed under the old one meanwhile.
    if (word.compare(headerWord(), Qt::CaseInsensitive) == 0)
        return;
    MBackgroundDef::detach(this);
    MBackgroundDef::attach(this);
}

// The blend type of a block without a trans line: Default from version 0x02000000 on, None below
// it. readLines() starts from this value and writeTrans() drops the line for it, so both must ask
// here to agree.
unsigned MBackground::defaultTrans() const
{
    const KV::CodeDocument* doc = document();
    const bool newStyle = doc ? doc->root().version() >= 0x02000000 : m_newStyle;
    return newStyle ? Word::Default : Word::None;
}

// Starts from fresh Settings, so a key whose line has gone falls back to its default. Lines are
// visited in the order of values(), so of two id lines with 3 and 7 the 7 stays. The result
// replaces m_settings as a whole, including values that a setter stored there without a line of
// their own.
void MBackground::readLines() const
{
    Settings s;
    s.blendType = defaultTrans();
    bool alphaLine = false;
    for (KV::ValueCode* node : values()) {
        // A line still being built reports itself through valueAdded().
        const auto* line = dynamic_cast<const MValue*>(node);
        // A disabled line counts as absent: its key keeps the default, or what an earlier enabled
        // line gave.
        if (!line || !line->isEnabled())
            continue;
        switch (line->key() & NumberMask) {
        case Key::Type:
            s.type = keywordOf(line);
            break;
        case Key::SpriteNo: {
            const QPoint p = intPairOf(line);
            s.spriteItem = KV::SubItem{p.x(), p.y()};
            break;
        }
        case Key::ActionNo:
            s.animationNo = line->asInt();
            break;
        case Key::Id:
            s.id = line->asInt();
            break;
        case Key::LayerNo:
            s.layerNo = line->asInt();
            break;
        case Key::PositionLink:
            s.positionLink = line->asInt() != 0;
            break;
        case Key::Mask:
            s.mask = line->asInt() != 0;
            break;
        case Key::Start:
            s.start = pairOf(line);
            break;
        case Key::Delta:
            s.delta = pairOf(line);
            break;
        case Key::Velocity:
            s.velocity = pairOf(line);
            break;
        case Key::ScaleStart:
            s.scaleStart = pairOf(line);
            break;
        case Key::ScaleDelta:
            s.scaleDelta = pairOf(line);
            break;
        case Key::WindowDelta:
            s.windowDelta = pairOf(line);
            break;
        case Key::Tile:
            s.tile = intPairOf(line);
            break;
        case Key::TileSpacing:
            s.tileSpacing = intPairOf(line);
            break;
        case Key::Alpha:
            s.alpha = intPairOf(line);
            alphaLine = true;
            break;
        case Key::Trans:
            s.blendType = keywordOf(line);
            break;
        case Key::YScaleStart:
            s.yScaleStart = line->asReal();
            break;
        case Key::YScaleDelta:
            s.yScaleDelta = line->asReal();
            break;
        case Key::ZoomDelta:
            s.zoomDelta = line->asReal();
            break;
        case Key::SinX:
            s.sinX = sinOf(line);
            break;
        case Key::SinY:
            s.sinY = sinOf(line);
            break;
        // Both kinds share one rectangle, so whichever line comes last decides the mode and the
        // value together.
        case Key::Window:
        case Key::MaskWindow:
            s.windowMode = (line->key() & NumberMask) == Key::Window ? Window : MaskWindow;
            s.window = windowOf(line);
            break;
        // The three parallax forms share one field in the same way. Widths are rounded to whole
        // pixels here, while xscale below keeps its fractions.
        case Key::Width:
        case Key::ParalWidth:
            s.parallaxMode = (line->key() & NumberMask) == Key::Width ? Width : ParalWidth;
            s.parallax = QPointF(intPairOf(line));
            break;
        case Key::XScale:
            s.parallaxMode = XScale;
            s.parallax = pairOf(line);
            break;
        default:
            break;
        }
    }
    // Add1 draws with half the destination: without a line of its own the alpha says so,
    // so that a later AddAlpha or source factor starts from it.
    if (!alphaLine && s.blendType == Word::Add1)
        s.alpha = QPoint(256, 128);
    m_settings = s;
}

// The definition is told even when the flag stays the same; an element that no definition lists
// just stores it.
void MBackground::setVisible(bool visible)
{
    m_visible = visible;
    if (m_definition)
        m_definition->announceVisibility(this);
}

KV::Sprite* MBackground::sprite() const
{
    return spriteOf(settings().spriteItem);
}

// Goes from the document to its project, to project file 1 if that is a sprite archive, and to the
// index found there. Any missing link gives null, and so does a negative index, which means the
// item was not found.
KV::Sprite* MBackground::spriteOf(KV::SubItem item) const
{
    const KV::CodeDocument* doc = document();
    KV::Project* project = doc ? doc->project() : nullptr;
    auto* sprites = project ? dynamic_cast<KV::Sprites*>(project->file(1)) : nullptr;
    const int found = sprites ? sprites->find(0, QVariant::fromValue(item)) : -1;
    return found < 0 ? nullptr : sprites->at(unsigned(found));
}

// The same walk as spriteOf(), but through project file 3 and by action number. The default number
// -1 is looked up like any other.
KV::AnimationCode* MBackground::animation() const
{
    const KV::CodeDocument* doc = document();
    KV::Project* project = doc ? doc->project() : nullptr;
    auto* animations = project ? dynamic_cast<KV::Animations*>(project->file(3)) : nullptr;
    const int found = animations ? animations->find(0, QVariant(settings().animationNo)) : -1;
    return found < 0 ? nullptr : animations->at(unsigned(found));
}

// Only AddAlpha takes its factors from the alpha setting: alpha 64, 192 gives 0.25 and 0.75. Add
// and Add1 have fixed factors whatever the alpha says, and Default, None or an unknown word ends
// in the last case.
KV::FrameCode::Blend MBackground::blend() const
{
    using Blend = KV::FrameCode::Blend;
    switch (settings().blendType) {
    case Word::Add:
        return Blend{Blend::Addition, 1, 1};
    case Word::Add1:
        return Blend{Blend::Addition, 1, 0.5};
    case Word::AddAlpha:
        return Blend{Blend::Addition, settings().alpha.x() / 256.0, settings().alpha.y() / 256.0};
    case Word::Sub:
        return Blend{Blend::Subtraction, 1, 1};
    default:
        return Blend{Blend::None, 0, 0};
    }
}

KV::FrameCode::Blend::Mode MBackground::blendMode() const
{
    return blend().mode;
}

// blend() gives factor 0 when nothing is blended; here and in blendDestination() such an element
// reports 1 instead.
double MBackground::blendSource() const
{
    return blend().mode == KV::FrameCode::Blend::None ? 1.0 : blend().source;
}

double MBackground::blendDestination() const
{
    return blend().mode == KV::FrameCode::Blend::None ? 1.0 : blend().destination;
}

// The table relies on the six ids being consecutive in this order, starting at Word::Default:
// Default + 4 gives "AddAlpha". An id outside that range falls back to the general key name.
QString MBackground::transName(int keyword) const
{
    static const char* const names[] = {"Default", "None", "Add", "Add1", "AddAlpha", "Sub"};
    const int index = keyword - Word::Default;
    return index >= 0 && index < 6 ? QLatin1String(names[index]) : MValue::keyToStr(quint32(keyword));
}

// The common end of the single-key setters. A true result from MValue::setValue() is the cue to
// append the prepared text as a new line. Callers have already ruled out an unchanged value, and
// without a document nothing is written.
void MBackground::write(quint32 key, const QVariant& value, const QVariant& defaultValue, const QString& text)
{
    if (!document())
        return;
    if (MValue::setValue(valueFromKeyInt(key), value, defaultValue))
        appendValue(text);
}

// The text is used only if a line has to be appended; an existing line takes the value itself. For
// the pair 2.5, 0 the text ends in "= 2.5, 0".
void MBackground::writePoint(quint32 key, QPointF value, QPointF current, QPointF defaultValue)
{
    if (value == current)
        return;
    const QString text = QStringLiteral("%1 = %2, %3").arg(MValue::keyToStr(key).toLower()).arg(value.x()).arg(value.y());
    write(key, value, defaultValue, text);
}

// The default is a Sin of three zeros, so setting amplitude, period and offset to 0 makes the line
// go rather than spelling the zeros out.
void MBackground::writeSin(quint32 key, const Sin& value, const Sin& current)
{
    if (sameSin(value, current))
        return;
    const QString text = QStringLiteral("%1 = %2, %3, %4")
                             .arg(MValue::keyToStr(key).toLower())
                             .arg(value.amplitude)
                             .arg(value.period)
                             .arg(value.offset);
    write(key, sinValue(value), sinValue(Sin()), text);
}

// This setter and those below compare with the current setting, not with a line, so asking for the
// default in a block without the line changes nothing. The default passed to write() must equal
// the one in Settings; otherwise dropping the line would make the element read back a different
// value.
void MBackground::setID(int id)
{
    if (id != settings().id)
        write(Key::Id, id, 0, QStringLiteral("id = %1").arg(id));
}

void MBackground::setLayerNo(int layer)
{
    if (layer != settings().layerNo)
        write(Key::LayerNo, layer, 0, QStringLiteral("layerno = %1").arg(layer));
}

void MBackground::setPositionLink(bool on)
{
    if (on != settings().positionLink)
        write(Key::PositionLink, on, false, QStringLiteral("positionlink = %1").arg(on ? 1 : 0));
}

void MBackground::setMask(bool on)
{
    if (on != settings().mask)
        write(Key::Mask, on, false, QStringLiteral("mask = %1").arg(on ? 1 : 0));
}

void MBackground::setAnimationNo(int number)
{
    if (number != settings().animationNo)
        write(Key::ActionNo, number, -1, QStringLiteral("actionno = %1").arg(number));
}

// Null gives -1, the default action number, so clearing the animation drops the actionno line.
void MBackground::setAnimation(KV::AnimationCode* animation)
{
    setAnimationNo(animation ? animation->property(QStringLiteral("Identifier")).toInt() : -1);
}

// Group and number live on one line, so the half that is not being set is read from the current
// settings and written back with it. The X and Y setters further down work the same way.
void MBackground::setSpriteGroup(int group)
{
    setSpriteItem(KV::SubItem{group, settings().spriteItem.number});
}

void MBackground::setSpriteNumber(int number)
{
    setSpriteItem(KV::SubItem{settings().spriteItem.group, number});
}

void MBackground::setSpriteItem(KV::SubItem item)
{
    KV::CodeDocument* doc = document();
    if (!doc || item == settings().spriteItem)
        return;
    // A parallax element without widths takes them from its new sprite, in the same step.
    const bool widths = settings().type == Element::Parallax && settings().parallax == QPointF(0, 0);
    // Decided once, before any edit: after the widths are set the condition no longer holds, and
    // testing it again would leave beginChange() without its endChange(). The new item is passed
    // along because the settings still name the old sprite at this point.
    if (widths) {
        doc->beginChange();
        setParallaxForSprite(item);
    }
    write(Key::SpriteNo, QPoint(item.group, item.number), QPoint(-1, 0),
          QStringLiteral("spriteno = %1, %2").arg(item.group).arg(item.number));
    if (widths)
        doc->endChange();
}

void MBackground::setSprite(const KV::Sprite* sprite)
{
    // Stands for no sprite and equals the default, so a null sprite makes the spriteno line go.
    KV::SubItem item{-1, 0};
    if (sprite)
        KV::SubItem::parse(sprite->property(QStringLiteral("Identifier")).toString(), item);
    setSpriteItem(item);
}

void MBackground::setStartX(double x)
{
    setStart(QPointF(x, settings().start.y()));
}

void MBackground::setStartY(double y)
{
    setStart(QPointF(settings().start.x(), y));
}

void MBackground::setStart(QPointF start)
{
    writePoint(Key::Start, start, settings().start, QPointF(0, 0));
}

void MBackground::setDeltaX(double x)
{
    setDelta(QPointF(x, settings().delta.y()));
}

void MBackground::setDeltaY(double y)
{
    setDelta(QPointF(settings().delta.x(), y));
}

// The resting value is 1, 1 here, unlike start and velocity: that pair drops the line, while 0, 0
// is written out.
void MBackground::setDelta(QPointF delta)
{
    writePoint(Key::Delta, delta, settings().delta, QPointF(1, 1));
}

void MBackground::setVelocityX(double x)
{
    setVelocity(QPointF(x, settings().velocity.y()));
}

void MBackground::setVelocityY(double y)
{
    setVelocity(QPointF(settings().velocity.x(), y));
}

void MBackground::setVelocity(QPointF velocity)
{
    writePoint(Key::Velocity, velocity, settings().velocity, QPointF(0, 0));
}

void MBackground::setScaleStartX(double x)
{
    setScaleStart(QPointF(x, settings().scaleStart.y()));
}

void MBackground::setScaleStartY(double y)
{
    setScaleStart(QPointF(settings().scaleStart.x(), y));
}

void MBackground::setScaleStart(QPointF scale)
{
    writePoint(Key::ScaleStart, scale, settings().scaleStart, QPointF(1, 1));
}

void MBackground::setScaleDeltaX(double x)
{
    setScaleDelta(QPointF(x, settings().scaleDelta.y()));
}

void MBackground::setScaleDeltaY(double y)
{
    setScaleDelta(QPointF(settings().scaleDelta.x(), y));
}

void MBackground::setScaleDelta(QPointF delta)
{
    writePoint(Key::ScaleDelta, delta, settings().scaleDelta, QPointF(0, 0));
}

void MBackground::setWindowDeltaX(double x)
{
    setWindowDelta(QPointF(x, settings().windowDelta.y()));
}

void MBackground::setWindowDeltaY(double y)
{
    setWindowDelta(QPointF(settings().windowDelta.x(), y));
}

void MBackground::setWindowDelta(QPointF delta)
{
    writePoint(Key::WindowDelta, delta, settings().windowDelta, QPointF(0, 0));
}

void MBackground::setTileX(int x)
{
    setTile(QPoint(x, settings().tile.y()));
}

void MBackground::setTileY(int y)
{
    setTile(QPoint(settings().tile.x(), y));
}

void MBackground::setTile(QPoint tile)
{
    if (tile != settings().tile)
        write(Key::Tile, tile, QPoint(0, 0), QStringLiteral("tile = %1, %2").arg(tile.x()).arg(tile.y()));
}

void MBackground::setTileSpacingX(int x)
{
    setTileSpacing(QPoint(x, settings().tileSpacing.y()));
}

void MBackground::setTileSpacingY(int y)
{
    setTileSpacing(QPoint(settings().tileSpacing.x(), y));
}

void MBackground::setTileSpacing(QPoint spacing)
{
    if (spacing != settings().tileSpacing)
        write(Key::TileSpacing, spacing, QPoint(0, 0),
              QStringLiteral("tilespacing = %1, %2").arg(spacing.x()).arg(spacing.y()));
}

// The sin setters for a single part rebuild the triple from the current settings. The braces fill
// by position, so the order must stay amplitude, period, offset.
void MBackground::setSinXAmpl(double amplitude)
{
    setSinX(Sin{amplitude, settings().sinX.period, settings().sinX.offset});
}

void MBackground::setSinXPeriod(double period)
{
    setSinX(Sin{settings().sinX.amplitude, period, settings().sinX.offset});
}

void MBackground::setSinXOffset(double offset)
{
    setSinX(Sin{settings().sinX.amplitude, settings().sinX.period, offset});
}

void MBackground::setSinX(Sin sin)
{
    writeSin(Key::SinX, sin, settings().sinX);
}

void MBackground::setSinYAmpl(double amplitude)
{
    setSinY(Sin{amplitude, settings().sinY.period, settings().sinY.offset});
}

void MBackground::setSinYPeriod(double period)
{
    setSinY(Sin{settings().sinY.amplitude, period, settings().sinY.offset});
}

void MBackground::setSinYOffset(double offset)
{
    setSinY(Sin{settings().sinY.amplitude, settings().sinY.period, offset});
}

void MBackground::setSinY(Sin sin)
{
    writeSin(Key::SinY, sin, settings().sinY);
}

void MBackground::setZoomDelta(double delta)
{
    if (!sameDouble(delta, settings().zoomDelta))
        write(Key::ZoomDelta, delta, 1.0, QStringLiteral("zoomdelta = %1").arg(delta));
}

// The resting value is 100, so 100 drops the line and 1 is written out.
void MBackground::setYScaleStart(double scale)
{
    if (!sameDouble(scale, settings().yScaleStart))
        write(Key::YScaleStart, scale, 100.0, QStringLiteral("yscalestart = %1").arg(scale));
}

void MBackground::setYScaleDelta(double delta)
{
    if (!sameDouble(delta, settings().yScaleDelta))
        write(Key::YScaleDelta, delta, 0.0, QStringLiteral("yscaledelta = %1").arg(delta));
}

// Unlike write(), this knows no default: the line is kept or created whatever the text is.
// Dropping it is up to the caller, as in writeTrans().
void MBackground::writeLine(quint32 key, const QString& word, const QString& text)
{
    if (MValue* line = valueFromKeyInt(key))
        line->modify(word, text);
    else
        appendValue(QStringLiteral("%1 = %2").arg(word, text));
}

// All edits lie between one beginChange() and one endChange(), so no path may return in between.
// The line a type depends on is built from the current settings before it is handed on: an element
// that never had an action number offers "actionno = -1".
void MBackground::setType(Element::Type type)
{
    KV::CodeDocument* doc = document();
    if (!doc || type == settings().type)
        return;
    doc->beginChange();
    const QString keyword = MValue::keyToStr(type | Class::BG);
    MKeyLines::write(*this, "type", keyword, false, QStringLiteral("type = %1").arg(keyword));
    // By the text: lines the old type did not read have no node, and are not read again
    // before the change ends.
    switch (type) {
    case Element::Anim:
        MKeyLines(*this, {"spriteno", "width", "paralwidth", "xscale", "yscalestart", "yscaledelta"}).remove(false);
        MKeyLines::keepOne(*this, "actionno", QStringLiteral("actionno = %1").arg(settings().animationNo));
        break;
    case Element::Normal:
        MKeyLines(*this, {"actionno", "width", "paralwidth", "xscale", "yscalestart", "yscaledelta"}).remove(false);
        MKeyLines::keepOne(*this, "spriteno",
                           QStringLiteral("spriteno = %1, %2").arg(settings().spriteItem.group).arg(settings().spriteItem.number));
        break;
    // Parallax is the one case here that leaves yscalestart and yscaledelta in place. It also
    // needs a width form, so one is appended below if the block has none.
    case Element::Parallax: {
        MKeyLines(*this, {"actionno", "trans", "alpha", "tilespacing"}).remove(false);
        // Of the width forms only the last line stays.
        const MKeyLines widths(*this, {"width", "paralwidth", "xscale"});
        if (!widths.isEmpty()) {
            widths.remove(true);
        } else {
            // Halves round up; a width that is set takes the sprite's width.
            const KV::Sprite* own = sprite();
            int top = int(std::floor(settings().parallax.x() + 0.5));
            int bottom = int(std::floor(settings().parallax.y() + 0.5));
            // With a sprite 320 wide, stored values 100 and 0 become 320 and 0. Without a sprite
            // the rounded values 100 and 0 are written as they are.
            if (own) {
                const int width = own->image().width();
                top = top ? width : 0;
                bottom = bottom ? width : 0;
            }
            appendValue(QStringLiteral("width = %1, %2").arg(top).arg(bottom));
        }
        break;
    }
    // The list leaves out id, layerno, velocity, sinx, siny and the window lines, so these survive
    // a change to Dummy.
    case Element::Dummy:
        MKeyLines(*this, {"actionno", "spriteno", "mask", "tile", "start", "delta", "trans", "alpha", "tilespacing",
                          "width", "paralwidth", "xscale", "yscalestart", "yscaledelta"})
            .remove(false);
        break;
    }
    doc->endChange();
}

// Whether a keyword needs a line depends on the version: None goes without one in an old document,
// but has to be written in a new one, where a missing line would mean Default.
void MBackground::writeTrans(unsigned keyword)
{
    if (keyword == defaultTrans()) {
        if (MValue* line = valueFromKeyInt(Key::Trans))
            line->remove(true);
    } else {
        writeLine(Key::Trans, QStringLiteral("trans"), transName(int(keyword)));
    }
}

// Goes through write() with 256, 256 as the default, so the neutral pair leaves no alpha line
// behind.
void MBackground::writeAlpha(QPoint alpha)
{
    write(Key::Alpha, alpha, QPoint(256, 256), QStringLiteral("alpha = %1, %2").arg(alpha.x()).arg(alpha.y()));
}

void MBackground::removeAlpha()
{
    if (MValue* line = valueFromKeyInt(Key::Alpha))
        line->remove(true);
}

// In a document below version 0x02000000, Default becomes None and alpha lines are neither added
// nor removed here. From that version on, AddAlpha is the one type that keeps an alpha line.
void MBackground::setBlendType(int keyword)
{
    KV::CodeDocument* doc = document();
    if (!doc || unsigned(keyword) == settings().blendType)
        return;
    const bool old = doc->root().version() < 0x02000000;
    // Add and Add1 bring the factors that readLines() also gives them when there is no alpha line,
    // so both ways agree on the starting point for a later AddAlpha.
    if (keyword == Word::Add1)
        m_settings.alpha = QPoint(256, 128);
    else if (keyword == Word::Add)
        m_settings.alpha = QPoint(256, 256);
    else if (old && keyword == Word::Default)
        keyword = Word::None;
    // Kept apart: reading the new trans line refreshes the fields.
    const QPoint alpha = settings().alpha;
    doc->beginChange();
    writeTrans(unsigned(keyword));
    // An alpha line already there is left alone. Otherwise the factors in force become the line:
    // going from Add1 to AddAlpha appends "alpha = 256, 128". It is appended directly, so 256, 256
    // is spelled out too.
    if (!old && keyword == Word::AddAlpha && !valueFromKeyInt(Key::Alpha))
        appendValue(QStringLiteral("alpha = %1, %2").arg(alpha.x()).arg(alpha.y()));
    else if (!old && keyword != Word::AddAlpha)
        removeAlpha();
    doc->endChange();
}

namespace {

// The trans type that draws with these alpha factors.
unsigned transForAlpha(QPoint alpha)
{
    // 256, 256 is Add and 256, 128 is Add1. Other pairs, such as 256, 64 or 128, 256, can only be
    // said with AddAlpha and an alpha line.
    if (alpha.x() != 256)
        return Word::AddAlpha;
    return alpha.y() == 256 ? Word::Add : alpha.y() == 128 ? Word::Add1 : Word::AddAlpha;
}

} // namespace

// Changes one factor, lets the resulting pair choose the trans type, then makes the lines match.
// From alpha 256, 256, a destination factor of 0.5 gives 256, 128: the type turns into Add1, its
// trans line is written and an alpha line, if present, goes.
void MBackground::setBlendFactor(int component, double factor)
{
    KV::CodeDocument* doc = document();
    // The cast cuts the fraction off: 0.3 gives 76.8 and so 76. Factors that land on the same
    // whole step count as unchanged.
    const int value = int(factor * 256);
    // Kept apart: reading the new trans line refreshes the fields.
    QPoint alpha = settings().alpha;
    // A reference into the local copy, so assigning to it below updates the alpha pair itself.
    int& current = component == 0 ? alpha.rx() : alpha.ry();
    if (!doc || value == current)
        return;
    current = value;
    m_settings.alpha = alpha;
    const unsigned type = transForAlpha(alpha);
    doc->beginChange();
    if (type != settings().blendType)
        writeTrans(type);
    if (type != Word::AddAlpha)
        removeAlpha();
    else
        writeAlpha(alpha);
    doc->endChange();
}

void MBackground::setBlendSource(double factor)
{
    setBlendFactor(0, factor);
}

void MBackground::setBlendDestination(double factor)
{
    setBlendFactor(1, factor);
}

// The type is chosen from the exact factors: 1 and 0.5 give Add1, while 0.5 and 1 give AddAlpha
// with alpha 128, 256. For a mode other than addition the factors play no part in what is written.
void MBackground::setBlend(KV::FrameCode::Blend blend)
{
    using Blend = KV::FrameCode::Blend;
    KV::CodeDocument* doc = document();
    if (!doc)
        return;
    unsigned type = Word::None;
    if (blend.mode == Blend::Subtraction)
        type = Word::Sub;
    else if (blend.mode == Blend::Addition)
        type = blend.source != 1 ? Word::AddAlpha : blend.destination == 1 ? Word::Add : blend.destination == 0.5 ? Word::Add1 : Word::AddAlpha;
    const QPoint alpha(int(blend.source * 256), int(blend.destination * 256));
    const bool hasAlpha = valueFromKeyInt(Key::Alpha);
    // True when AddAlpha has no alpha line yet or one with other factors. When a matching line
    // exists, neither branch below touches it.
    const bool alphaLine = type == Word::AddAlpha && !(hasAlpha && alpha == settings().alpha);
    if (type == settings().blendType && !alphaLine)
        return;
    doc->beginChange();
    if (type != settings().blendType)
        writeTrans(type);
    if (alphaLine)
        writeAlpha(alpha);
    else if (type != Word::AddAlpha)
        removeAlpha();
    doc->endChange();
}

// A mode carries no factors, so for addition the current alpha picks the word by the rule of
// transForAlpha(): 256, 128 leads to Add1. A mode that is neither addition nor subtraction becomes
// None, not Default.
void MBackground::setBlendMode(KV::FrameCode::Blend::Mode mode)
{
    using Blend = KV::FrameCode::Blend;
    const QPoint alpha = settings().alpha;
    if (mode == Blend::Subtraction)
        setBlendType(Word::Sub);
    else if (mode != Blend::Addition)
        setBlendType(Word::None);
    else if (alpha.x() != 256)
        setBlendType(Word::AddAlpha);
    else
        setBlendType(alpha.y() == 256 ? Word::Add : alpha.y() == 128 ? Word::Add1 : Word::AddAlpha);
}

// QRect's right and bottom are inclusive, so 320 by 240 at the origin reads "0, 0, 319, 239". The
// old line is looked up by the current mode's key and then rewritten with the new word, so
// changing the kind does not leave a second window line.
void MBackground::writeWindow(WindowMode mode, const QRect& window)
{
    const QString text = QStringLiteral("%1, %2, %3, %4").arg(window.left()).arg(window.top()).arg(window.right()).arg(window.bottom());
    const QString word = mode == Window ? QStringLiteral("window") : QStringLiteral("maskwindow");
    const quint32 current = settings().windowMode == MaskWindow ? Key::MaskWindow : Key::Window;
    MValue* line = settings().windowMode == NoWindow ? nullptr : valueFromKeyInt(current);
    if (line)
        line->change(QStringLiteral("%1 = %2").arg(word, text));
    else
        appendValue(QStringLiteral("%1 = %2").arg(word, text));
}

void MBackground::setWindowMode(WindowMode mode)
{
    KV::CodeDocument* doc = document();
    if (!doc || mode == settings().windowMode)
        return;
    if (mode == NoWindow) {
        removeValues({Key::Window, Key::MaskWindow});
        return;
    }
    // An empty rectangle, the same as the default in Settings; it is what gets written when there
    // is no project to give a stage size.
    QRect window(QPoint(0, 0), QPoint(-1, -1));
    if (const KV::Project* project = doc->project()) {
        const QPair<qint32, qint32> size = project->localCoord();
        // The window counts x from the left edge, the mask window from the middle. In a stage 320
        // wide, half is 160 and 0 to 319 becomes -160 to 159. The same whole number is used in
        // both directions, so converting there and back restores the rectangle, even for an odd
        // width.
        const int half = size.first / 2;
        const bool converting = settings().windowMode != NoWindow;
        if (converting)
            window = settings().window.translated(mode == MaskWindow ? -half : half, 0);
        else if (mode == Window)
            window = QRect(QPoint(0, 0), QPoint(size.first - 1, size.second - 1));
        else
            window = QRect(QPoint(-half, 0), QPoint(size.first - 1 - half, size.second - 1));
    }
    writeWindow(mode, window);
}

// Setting one edge leaves the opposite edge in place, so the window changes size instead of
// moving. The other three edge setters behave alike.
void MBackground::setWindowLeft(int left)
{
    QRect window = settings().window;
    window.setLeft(left);
    setWindow(window);
}

void MBackground::setWindowTop(int top)
{
    QRect window = settings().window;
    window.setTop(top);
    setWindow(window);
}

void MBackground::setWindowRight(int right)
{
    QRect window = settings().window;
    window.setRight(right);
    setWindow(window);
}

void MBackground::setWindowBottom(int bottom)
{
    QRect window = settings().window;
    window.setBottom(bottom);
    setWindow(window);
}

// Without a window mode there is no kind of line to write, so the rectangle is ignored.
void MBackground::setWindow(const QRect& window)
{
    if (settings().windowMode != NoWindow && window != settings().window && document())
        writeWindow(settings().windowMode, window);
}

// Takes the rectangle as given, with none of the shifting setWindowMode() does between the two
// kinds. For NoWindow the rectangle is not used.
void MBackground::setWindow(WindowMode mode, const QRect& window)
{
    if (!document() || (mode == settings().windowMode && window == settings().window))
        return;
    if (mode == NoWindow)
        removeValues({Key::Window, Key::MaskWindow});
    else
        writeWindow(mode, window);
}

namespace {

// Both tables are indexed by ParallaxMode, so their order must follow its values: Width 0,
// ParalWidth 1, XScale 2.
const quint32 ParallaxKeys[] = {Key::Width, Key::ParalWidth, Key::XScale};
const char* const ParallaxWords[] = {"width", "paralwidth", "xscale"};

// Widths are whole pixels; halves round up.
double roundedWidth(double value)
{
    // 2.5 gives 3 and -2.5 gives -2, where std::round() would give -3.
    return std::floor(value + 0.5);
}

QPointF parallaxDefault(MBackground::ParallaxMode mode)
{
    return mode == MBackground::XScale ? QPointF(1, 1) : QPointF(0, 0);
}

QString parallaxText(MBackground::ParallaxMode mode, QPointF values)
{
    return QStringLiteral("%1 = %2, %3").arg(QLatin1String(ParallaxWords[mode])).arg(values.x()).arg(values.y());
}

} // namespace

// A block without a parallax line is in mode Width, so the lookup then asks for a width line and
// finds none.
MValue* MBackground::parallaxLine() const
{
    return valueFromKeyInt(ParallaxKeys[settings().parallaxMode]);
}

void MBackground::setParallaxMode(ParallaxMode mode)
{
    if (!document() || mode == settings().parallaxMode)
        return;
    MValue* line = parallaxLine();
    // The sprite's width is needed only to convert an existing line. With no line or no sprite, w
    // stays 0 and the new mode starts from its neutral values.
    const KV::Sprite* own = line ? sprite() : nullptr;
    const double w = own ? own->imageInformation().width : 0;
    QPointF values = settings().parallax;
    // With a sprite 200 wide, widths 100, 300 become scales 0.5, 1.5 and turn back into 100, 300.
    // Switching between width and paralwidth keeps the values, as both count pixels.
    if (mode == XScale)
        values = w > 0 ? values / w : QPointF(1, 1);
    else if (settings().parallaxMode == XScale)
        values = w > 0 ? QPointF(roundedWidth(values.x() * w), roundedWidth(values.y() * w)) : QPointF(0, 0);
    m_settings.parallax = values;
    const QString text = parallaxText(mode, values);
    if (line)
        line->change(text);
    else
        appendValue(text);
}

// Two pairs are needed because an existing line keeps its other side, while a new line fills that
// side with the mode's default.
void MBackground::writeParallax(QPointF values, QPointF appended)
{
    const ParallaxMode mode = settings().parallaxMode;
    if (document() && MValue::setValue(parallaxLine(), values, parallaxDefault(mode)))
        appendValue(parallaxText(mode, appended));
}

void MBackground::setParallaxTop(double top)
{
    // Rounded before the comparison, so 99.7 against a current 100 changes nothing. If a width
    // line has to be added for a top of 120, it reads "width = 120, 0".
    if (settings().parallaxMode != XScale)
        top = roundedWidth(top);
    if (!sameDouble(top, settings().parallax.x()))
        writeParallax(QPointF(top, settings().parallax.y()),
                      QPointF(top, parallaxDefault(settings().parallaxMode).y()));
}

void MBackground::setParallaxBottom(double bottom)
{
    if (settings().parallaxMode != XScale)
        bottom = roundedWidth(bottom);
    if (!sameDouble(bottom, settings().parallax.y()))
        writeParallax(QPointF(settings().parallax.x(), bottom),
                      QPointF(parallaxDefault(settings().parallaxMode).x(), bottom));
}

void MBackground::setParallax(QPointF values)
{
    if (values == settings().parallax)
        return;
    if (settings().parallaxMode != XScale)
        values = QPointF(roundedWidth(values.x()), roundedWidth(values.y()));
    writeParallax(values, values);
}

// A sprite 320 wide gives 320, 320. If the item is not in the archive, the widths stay as they
// were; in xscale mode the item is not looked up at all.
void MBackground::setParallaxForSprite(KV::SubItem item)
{
    if (settings().parallaxMode == XScale) {
        setParallax(QPointF(1, 1));
    } else if (const KV::Sprite* found = spriteOf(item)) {
        const double w = found->imageInformation().width;
        setParallax(QPointF(w, w));
    }
}
