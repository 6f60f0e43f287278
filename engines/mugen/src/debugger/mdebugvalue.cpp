/*
 * Ties one watched engine value to its row in the debugger tree. The key held in m_item selects
 * how the raw record is shown and how an edited value is converted back, and it also carries the
 * changed and armed flags. Edits go from setValue() through convertedValue() to the data model,
 * while changes come back through updateView(). A value has to leave the model's queue before it
 * is disarmed or destroyed.
 */
#include "mdebugvalue.h"

#include "debugdata/mdebugdatamodel.h"
#include "debugger/mdebugparent.h"

MDebugValue::MDebugValue(MDebugChild::Type type, MDebugData::Item key, MDebugParent* parent)
    : MDebugData(key)
    , MDebugChild(type, parent)
{
}

MDebugValue::~MDebugValue()
{
    MDebugDataModel::unqueue(this);
}

QString MDebugValue::name() const
{
    return debugName(this);
}

QVariant MDebugValue::value() const
{
    return shownValue(*this);
}

QVariant MDebugValue::shownValue(const MDebugData& data)
{
    const MDebugData::Value& v = data.m_value;
    switch (MDebugData::typeOf(data.m_item)) {
    case 0: return int(v.int8);
    case 1: return int(v.uint8);
    case 2: return v.int32;
    case 3: return v.uint32;
    case 4: return v.real32;
    case 5: return v.real64;
    case 6: return v.boolean;
    case 7: return QString::fromLatin1(v.text ? v.text : "");
    default: return QVariant();
    }
}

bool MDebugValue::convertedValue(MDebugData::Item key, const QVariant& value, MDebugData::Value& out)
{
    // Cleared first, so a type that cannot be converted hands back zero bits and not whatever the
    // caller had there.
    out.bits = 0;
    switch (MDebugData::typeOf(key)) {
    case 0: {
        const ushort c = value.toChar().unicode();
        // Characters above 255 become 0 instead of being cut down: U+0141 is 321, and its low byte
        // alone would turn up as 'A' (65).
        out.int8 = std::int8_t(c > 255 ? 0 : c & 0xFF);
        return true;
    }
    case 1: out.uint8 = std::uint8_t(value.toUInt() & 0xFF); return true;
    case 2: out.int32 = value.toInt(); return true;
    case 3: out.uint32 = value.toUInt(); return true;
    case 4: out.real32 = value.toFloat(); return true;
    case 5: out.real64 = value.toDouble(); return true;
    case 6: out.boolean = value.toBool(); return true;
    default: return false;
    }
}

bool MDebugValue::setValue(const QVariant& value)
{
    MDebugData::Value converted;
    return convertedValue(m_item, value, converted) && changeValue(converted);
}

void MDebugValue::updateView()
{
    if (!(m_item & ChangedBit))
        return;
    // The flag goes down before the notifications, so a change marked while they run is kept for
    // the next update.
    m_item &= ~ChangedBit;
    notifyChange();
    emit valueChanged();
}

bool MDebugValue::setBreakpoint(KV::BasicDebugger::Breakpoint* breakpoint, KV::BasicDebugger* debugger)
{
    const bool accepted = MDebugBreakpoint::setBreakpoint(breakpoint, debugger);
    if (accepted && breakpoint)
        m_item |= ArmedBit;
    else
        m_item &= ~ArmedBit;
    // A value without an accepted breakpoint must not stay queued, or a later step would test it.
    if (!(m_item & ArmedBit))
        MDebugDataModel::unqueue(this);
    return accepted;
}

void MDebugValue::dispose()
{
    detachOwner();
    MDebugDataModel::unqueue(this);
    MDebugChild::setParent(nullptr);
    // Deletion waits for the event loop, so callers still working with this object can return
    // first.
    deleteLater();
}

QVariant MDebugValue::valueAt(const MDebugData::Value& other) const
{
    // The families show values through value(): it reads the record, so the record holds
    // other for that call.
    auto* self = const_cast<MDebugValue*>(this);
    const MDebugData::Value held = m_value;
    self->m_value = other;
    const QVariant shown = value();
    self->m_value = held;
    return shown;
}
