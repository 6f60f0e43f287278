/*
 * Presents one line of a character list as a record of fields and turns edited fields back into
 * text. A field setter reads the current record, replaces one field and hands the whole line to
 * change(), without touching the stored record itself. valueChanged takes the new value and the
 * enabled state from a refresh list, and properties() reads the record back from the stored
 * variant.
 */
#include "mcharentry.h"

#include "nodes/mnamedgroup.h"
#include "parser/mdescriptorids.h"

#include "kv/code/codedocument.h"

#include <QVariant>

namespace {

// Registered on first use, so that a record travels through queued and stored variants.
int propertiesType()
{
    static const int id = qRegisterMetaType<MCharEntry::Properties>("MCharEntry::Properties");
    return id;
}

QVariant toVariant(const MCharEntry::Properties& properties)
{
    // Makes sure the type is registered before a variant of it is made; the static in
    // propertiesType does the work once.
    propertiesType();
    return QVariant::fromValue(properties);
}

// The node's record with one field replaced, written back as the whole line.
template <typename T>
void setField(MCharEntry& entry, T MCharEntry::Properties::*field, const T& value)
{
    MCharEntry::Properties record = entry.properties();
    record.*field = value;
    entry.setProperties(record);
}

} // namespace

MCharEntry::MCharEntry(const QTextBlock& line, KV::CodeNode* preceding, const Properties& properties,
                       bool enabled)
    : KV::ValueCode(Type(MDescriptorIds::ValueType::CharEntry), line, preceding, toVariant(properties)), m_enabled(enabled)
{
}

MCharEntry::Properties MCharEntry::properties() const
{
    const QVariant& value = storedValue();
    // A stored value of another type reads as a default record instead of being converted.
    return value.userType() == propertiesType() ? value.value<Properties>() : Properties();
}

// Optional parts are left out when empty or false, for order 1, and for a boss value of 0 or less:
// character kfm with order 2 and boss 0 gives "kfm, order=2". The stage is written without a key,
// so it comes right after the character.
QString MCharEntry::propertiesToString(const Properties& properties)
{
    QString text = properties.character;
    if (!properties.stage.isEmpty())
        text += QStringLiteral(", %1").arg(properties.stage);
    if (!properties.music.isEmpty())
        text += QStringLiteral(", music=%1").arg(properties.music);
    if (properties.includeStage)
        text += QStringLiteral(", includestage=1");
    if (properties.order != 1)
        text += QStringLiteral(", order=%1").arg(properties.order);
    if (properties.boss > 0)
        text += QStringLiteral(", boss=%1").arg(properties.boss);
    return singleLine(text);
}

QString MCharEntry::asString() const
{
    return propertiesToString(properties());
}

void MCharEntry::setProperties(const Properties& properties)
{
    change(propertiesToString(properties));
}

void MCharEntry::setCharacter(const QString& character)
{
    setField(*this, &Properties::character, character);
}

void MCharEntry::setStage(const QString& stage)
{
    setField(*this, &Properties::stage, stage);
}

void MCharEntry::setMusic(const QString& music)
{
    setField(*this, &Properties::music, music);
}

void MCharEntry::setOrder(int order)
{
    setField(*this, &Properties::order, order);
}

void MCharEntry::setBoss(int boss)
{
    setField(*this, &Properties::boss, boss);
}

void MCharEntry::setIncludeStage(bool includeStage)
{
    setField(*this, &Properties::includeStage, includeStage);
}

void MCharEntry::setEnabled(bool enabled)
{
    // m_enabled is not set here but in valueChanged, from the refresh list; asking for the present
    // state does nothing.
    if (enabled != m_enabled)
        setLineEnabled(document(), block(), enabled);
}

void MCharEntry::valueChanged(const QVariant& refresh)
{
    const QVariantList list = refresh.toList();
    if (list.size() < 3)
        return;
    // A list of three entries carries no flag and counts as enabled; with a fourth, that entry
    // decides.
    m_enabled = list.size() < 4 || list.at(3).toBool();
    KV::ValueCode::valueChanged(list.at(2));
}
