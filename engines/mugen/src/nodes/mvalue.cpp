/*
 * Turns a parameter line into a node and edits back into text. Setters funnel into modify(), which
 * composes a whole line and hands it to change(); valueChanged() then takes the parsed key,
 * record, value and enabled flag back into the fields. The key word carries the parameter and its
 * index together, so the searches and name() both work from that one number.
 */
#include "mvalue.h"

#include "nodes/mgroup.h"
#include "nodes/mnamedgroup.h"
#include "parser/mcodefile.h"
#include "parser/mdescriptorids.h"
#include "parser/mparaminfo.h"

#include "kv/code/codedocument.h"
#include "kv/code/parentcode.h"

#include <QSize>

#include <cstring>
#include <limits>

namespace {

using namespace MDescriptorIds;

// The registry's name for a parameter word that is registered only as a class keyword and
// whose bare number belongs to another word.
quint32 parameterWord(quint32 key)
{
    // An indexed key already carries more than the bare word, so it would match no case below and
    // goes through unchanged.
    if (isIndexed(key))
        return key;
    switch (key) {
    case Key::SprPriority:
    case Key::Trans:
    case Key::Width:
        return key | Class::State;
    case Key::Anim:
        return key | Class::BG | Class::BGCtrl;
    case Controller::VelSet:
        return key | Class::State | Class::BGCtrl;
    default:
        return key;
    }
}

QString versionText(quint32 code)
{
    // The low 24 bits hold three numbers of 4, 5 and 15 bits, the top byte the kind of engine. In
    // the date form, 4, 14 and 2002 come out as "04,14,2002".
    const quint32 major = code >> 20 & 0xF;
    const quint32 minor = code >> 15 & 0x1F;
    const quint32 patch = code & 0x7FFF;
    switch (code >> 24) {
    case MCodeFile::Version11:
        return QStringLiteral("1.1");
    case MCodeFile::Version10:
        return QStringLiteral("1.0");
    case MCodeFile::Velmora:
        return QStringLiteral("vel%1.%2.%3").arg(major).arg(minor).arg(patch);
    default:
        // The older engines wrote a date: month, day, year.
        return QStringLiteral("%1,%2,%3")
            .arg(major, 2, 10, QLatin1Char('0'))
            .arg(minor, 2, 10, QLatin1Char('0'))
            .arg(patch, 4, 10, QLatin1Char('0'));
    }
}

float invalidFloat()
{
    // These bits are the lowest finite float, about -3.4e38. Being finite, it equals itself, so a
    // plain == finds it, which a NaN would not allow.
    const quint32 bits = 0xFF7FFFFF;
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace

const quint32 MValue::InvalidKeyInt = InvalidKey;
const int MValue::InvalidInt = std::numeric_limits<int>::min();
const float MValue::InvalidFloat = invalidFloat();

MValue::MValue(const QTextBlock& block, KV::CodeNode* preceding, quint32 kind, const QVariant& value,
               quint32 key, const MParamInfo* paramInfo, bool enabled)
    : KV::ValueCode(Type(kind), block, preceding, value),
      m_key(key),
      m_paramInfo(paramInfo),
      m_enabled(enabled)
{
    // The block took this line in before its fields were set. Every block of an engine
    // document is an MGroup (the parser makes them all), so no dynamic_cast, which cost
    // each line about 250 instructions.
    if (parent() && parent()->type() == Group)
        static_cast<MGroup*>(parent())->valueAdded(this);
}

MValue::~MValue()
{
    // Leave the block while still a value, so that the block can tell what left it.
    if (KV::ParentCode* block = parent())
        block->removeChild(this);
}

MValue* MValue::find(std::initializer_list<quint32> keys, bool forwards) const
{
    const KV::CodeNode* n = this;
    for (;;) {
        // The base class is named because the next() and previous() overloads here hide its
        // functions. Only Value nodes are asked for, which is what the cast below relies on.
        n = forwards ? n->KV::CodeNode::next(Value, Group) : n->KV::CodeNode::previous(Value, Group);
        if (!n)
            return nullptr;
        auto* value = static_cast<MValue*>(const_cast<KV::CodeNode*>(n));
        for (quint32 key : keys) {
            // The whole word is compared, index bits included, so a search for pal3 passes over
            // pal4.
            if (value->m_key == key)
                return value;
        }
    }
}

MValue* MValue::next(quint32 key) const
{
    return find({key}, true);
}

MValue* MValue::next(quint32 key1, quint32 key2) const
{
    return find({key1, key2}, true);
}

MValue* MValue::next(quint32 key1, quint32 key2, quint32 key3) const
{
    return find({key1, key2, key3}, true);
}

MValue* MValue::previous(quint32 key) const
{
    return find({key}, false);
}

MValue* MValue::previous(quint32 key1, quint32 key2) const
{
    return find({key1, key2}, false);
}

MValue* MValue::previous(quint32 key1, quint32 key2, quint32 key3) const
{
    return find({key1, key2, key3}, false);
}

void MValue::setIndex(quint32 index, IndexType type)
{
    // The new key must be in place before name() is called, since the name is spelled from it. The
    // mask keeps the index within its nine bits: 511 stays, 512 would become 0.
    m_key = (m_key & KeyMask) | (index & MaxIndex) << IndexShift | quint32(type) << 30;
    setName(name());
}

QString MValue::name() const
{
    return keyToStr(parameterWord(m_key)).toLower();
}

void MValue::setName(const QString& name)
{
    modify(name.toLower(), storedValue());
}

void MValue::setValue(const QVariant& value)
{
    modify(name(), value);
}

void MValue::modify(const QString& name, const QVariant& value)
{
    QString text;
    if (value.type() == QVariant::String) {
        text = value.toString();
    } else {
        // The value is stored first because the text below is made from the stored value, not from
        // the argument.
        if (value != storedValue())
            KV::ValueCode::setValue(value);
        text = asString(this, valueType(), storedValue(), QLatin1Char(','));
    }
    // The parameter's type decides on the quotes, not the type of the argument: text given for a
    // numeric parameter goes in bare, so it can hold an expression.
    text = valueType() == String ? quoted(text) : singleLine(text);
    const QString line = QStringLiteral("%1%2 = %3")
                             .arg(m_enabled ? QString() : QStringLiteral(";"), singleLine(name), text);
    // A disabled line keeps its semicolon through an edit: "time" with 5 gives ";time = 5".
    change(line);
}

QString MValue::quoted(const QString& text)
{
    // A quoted string has no escape for its own quote.
    return QLatin1Char('"') + singleLine(text).replace(QLatin1Char('"'), QLatin1Char('\'')) + QLatin1Char('"');
}

void MValue::setEnabled(bool enabled)
{
    // The flag itself is not touched here; it follows when valueChanged() brings the state of the
    // new text.
    if (enabled != m_enabled)
        setLineEnabled(document(), block(), enabled);
}

QString MValue::asString() const
{
    return asString(this, valueType(), storedValue(), QLatin1Char(','));
}

QString MValue::asString(const MValue* node, quint32 kind, const QVariant& value,
                         const QChar& separator)
{
    // A coordinate pair may be held as a point or as a size; both print as two integers, so a size
    // of 320 by 240 is passed on as the point (320, 240). Other types fall through to the general
    // case.
    if (kind == ValueType::LocalCoord) {
        if (value.type() == QVariant::Point)
            return KV::ValueCode::asString(node, IntVec2, value, separator);
        if (value.type() == QVariant::Size) {
            const QSize size = value.toSize();
            return KV::ValueCode::asString(node, IntVec2, QPoint(size.width(), size.height()),
                                           separator);
        }
    } else if (kind == ValueType::Version) {
        // Only an unsigned number is a packed version code; whatever else is held is printed as it
        // stands.
        return value.type() == QVariant::UInt ? versionText(value.toUInt()) : value.toString();
    }
    return KV::ValueCode::asString(node, Type(kind), value, separator);
}

quint32 MValue::strToKey(const QString& word)
{
    return MCodeFile::instance()->keyIntFromLowerCase(word);
}

QString MValue::keyToStr(quint32 key)
{
    return MCodeFile::instance()->keywordFromKeyInt(key);
}

QString MValue::keywordToString(unsigned int keyword) const
{
    return keyToStr(keyword);
}

bool MValue::setValue(KV::ValueCode* node, QVariant value, QVariant defaultValue)
{
    // The default is tested before the node, so a default value without a node returns false and
    // no line is added for it.
    if (value == defaultValue) {
        if (node)
            node->remove(true);
        return false;
    }
    if (!node)
        return true;
    node->setValue(value);
    return false;
}

void MValue::valueChanged(const QVariant& value)
{
    const QVariantList list = value.toList();
    // A shorter list is ignored whole, leaving the fields as they were.
    if (list.size() < 3)
        return;
    m_key = list.at(0).toUInt();
    m_paramInfo = static_cast<const MParamInfo*>(list.at(1).value<void*>());
    // Without a fourth entry the line counts as enabled.
    m_enabled = list.size() < 4 || list.at(3).toBool();
    // The type is set before the base class receives the value, so both belong to the same record.
    // A null record leaves the former type in force.
    if (m_paramInfo)
        setValueType(Type(m_paramInfo->type));
    KV::ValueCode::valueChanged(list.at(2));
}
