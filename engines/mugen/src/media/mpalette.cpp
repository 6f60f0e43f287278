/*
 * Implements a palette as a list entry with its own identifier and colour count, while the colours
 * sit in a Data that several entries can hold. Edits are pushed to the archive as undo commands
 * instead of being written to the fields here. Colours travel as 256 RGBA values of 4 bytes, which
 * makes the 1024 bytes of a cache item. setColors() decides whether an edit changes the Data in
 * place, joins the Data of another palette or splits off a new one.
 */
#include "mpalette.h"

#include "parser/groupsteps.h"
#include "media/mpalettes.h"
#include "media/msprites.h"
#include "media/paletteundocommand.h"

#include "kv/archive/archive.h"
#include "kv/core/interface.h"
#include "kv/image/paletteobject.h"
#include "kv/project/parentproject.h"
#include "kv/core/rgba.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <cstring>

void MPalette::Data::toPalette(KV::RGBA (&out)[256]) const
{
    // Entries that the item does not cover stay opaque black: 768 stored bytes fill 192 colours
    // and leave 64 black.
    for (KV::RGBA& c : out)
        c = KV::RGBA(0, 0, 0, 255);
    if (!item())
        return;
    const QByteArray bytes = item()->data();
    std::memcpy(out, bytes.constData(), size_t(qMin(bytes.size(), 1024)));
}

// The pointer must lead to 256 colours, as 1024 bytes are copied from it whatever the palette's
// colour count is.
void MPalette::Data::fromPalette(const KV::RGBA* colors, bool updateTexture)
{
    if (updateTexture)
        texture.fromPalette(colors);
    KV::StreamCache::Item* current = item();
    if (current && current->refCount() > 1)
        current = createItem(current->cache(), QVariant());
    if (current)
        current->setRawData(QByteArray(reinterpret_cast<const char*>(colors), 1024), 0, nullptr, 0);
}

void MPalette::Data::fromColorTable(const QVector<QRgb>& table)
{
    // Entries past 256 are ignored, and a shorter table is filled up with opaque black.
    KV::RGBA colors[256];
    for (int i = 0; i < 256; ++i)
        colors[i] = i < table.size() ? KV::RGBA(table[i]) : KV::RGBA(0, 0, 0, 255);
    fromPalette(colors, true);
}

void MPalette::Data::toColorTable(QVector<QRgb>& table) const
{
    KV::RGBA colors[256];
    toPalette(colors);
    table.clear();
    for (const KV::RGBA& c : colors)
        table.append(c.toArgb());
}

void MPalette::Data::deleteThis()
{
    delete this;
}

MPalette::MPalette(MPalettes* list, KV::SubItem id, quint16 colorCount, Data* data)
    : m_list(list), m_data(data), m_id(id), m_colorCount(colorCount)
{
}

MPalette::~MPalette()
{
    // Gives back the reference that the constructor took over.
    if (m_data)
        m_data->release();
}

QStringList MPalette::propertyNames() const
{
    static const QStringList names = KV::Palette::propertyNames()
                                     << QStringLiteral("SubItem") << QStringLiteral("ColorCount");
    return names;
}

QVariant MPalette::property(const QString& name) const
{
    if (name == QLatin1String("Identifier"))
        return QStringLiteral("%1,%2").arg(m_id.group).arg(m_id.number);
    if (name == QLatin1String("SubItem"))
        return QVariant::fromValue(m_id);
    if (name == QLatin1String("ColorCount"))
        return int(m_colorCount);
    return QVariant();
}

void MPalette::setProperty(const QString& name, const QVariant& value)
{
    if (name == QLatin1String("Identifier")) {
        // The pattern is not anchored, so the first pair found inside a longer text counts; a text
        // without one changes nothing.
        static const QRegularExpression pattern(QStringLiteral("(\\d+),(\\d+)"));
        const QRegularExpressionMatch match = pattern.match(value.toString());
        if (match.hasMatch())
            setSubItem(KV::SubItem{match.captured(1).toInt(), match.captured(2).toInt()});
    } else if (name == QLatin1String("SubItem")) {
        setSubItem(value.value<KV::SubItem>());
    } else if (name == QLatin1String("ColorCount")) {
        setColorCount(quint16(value.toUInt()));
    }
}

// Searches the list on each call. A palette that is not in it, such as one taken out by an undo,
// gets the largest unsigned value, from the -1 of indexOf().
unsigned MPalette::index() const
{
    return unsigned(m_list->archive()->content()->palettes.indexOf(const_cast<MPalette*>(this)));
}

KV::Palettes* MPalette::parent() const
{
    return m_list;
}

KV::Palette* MPalette::duplicate() const
{
    // The copy's constructor takes over one reference, so it is added here; original and copy then
    // share their colours.
    if (m_data)
        m_data->addRef();
    auto* copy = new MPalette(m_list, m_id, m_colorCount, m_data);
    MSprites* archive = m_list->archive();
    const unsigned position = index() + 1;
    archive->pushChange(new PaletteInsert(position, copy, archive->content()));
    // Relies on the pushed command having inserted the copy already.
    return m_list->at(position);
}

bool MPalette::isEmpty() const
{
    return !m_data || !m_data->item() || m_data->item()->size() == 0;
}

// Compares the Data held, not the colours: two palettes with equal colours in separate Data are
// different.
bool MPalette::isEqualTo(const KV::Palette* other) const
{
    auto* palette = dynamic_cast<const MPalette*>(other);
    return palette && palette->m_data == m_data;
}

KV::Texture* MPalette::texture() const
{
    return m_data ? &m_data->texture : nullptr;
}

bool MPalette::colors(KV::RGBA (&table)[256]) const
{
    // An empty palette leaves the caller's table untouched.
    if (isEmpty())
        return false;
    m_data->toPalette(table);
    return true;
}

bool MPalette::canSharePalette() const
{
    return KV::Interface::askUser(KV::Interface::Question, QObject::tr("Palette changes"),
                                  QObject::tr("Do you want to use this colors in all other instances of this palette?"),
                                  KV::Interface::Yes | KV::Interface::No, KV::Interface::Yes)
           == KV::Interface::Yes;
}

void MPalette::setColors(const KV::RGBA* table, KV::ShareMode share)
{
    MSprites* archive = m_list->archive();
    const bool shared = m_data && m_data->refCount() > 1;
    bool look = false;
    bool allowed = true;
    // Palettes of group 1 never join the Data of another palette, and the search below passes over
    // them as well.
    if (m_id.group != 1) {
        switch (share) {
        case KV::NoShare:
        case KV::ShareInPlace: break;
        case KV::Share: look = true; break;
        default:
            // An empty or unshared palette may join another without a question. For a shared one,
            // the answer to AskToShare decides both the search and whether the Data may change in
            // place.
            if (isEmpty() || !shared)
                look = true;
            else if (share == KV::AskToShare)
                look = allowed = canSharePalette();
            break;
        }
    }
    MPalette* found = nullptr;
    if (look)
        for (MPalette* other : qAsConst(archive->content()->palettes))
            if (other != this && !other->isEmpty() && other->m_id.group != 1) {
                KV::RGBA colours[256];
                other->colors(colours);
                if (std::memcmp(colours, table, sizeof colours) == 0) {
                    found = other;
                    break;
                }
            }
    // Counts the colours before the trailing run that equals the last entry. With colours 20 to
    // 255 all black and colour 19 not, it stops at 20 and the count is 32; if colour 40 is the
    // last to differ, it stops at 41 and the count is 256.
    int used = 255;
    while (used > 1 && std::memcmp(&table[used - 1], &table[255], 4) == 0)
        --used;
    if (used == 1)
        used = 0;
    // The count decides how a version 2 file stores the sprites: it drops to 32 only when the
    // user agrees.
    const quint16 count = used <= 32 ? 32 : 256;
    // Going up to 256 needs no question, because the second test is true before askUser() is
    // reached.
    const bool batch =
        count != m_colorCount
        && (count != 32
            || KV::Interface::askUser(KV::Interface::Question, QCoreApplication::translate("MPalette", "Color Count"),
                                      QCoreApplication::translate("MPalette", "This palette has less colors than the "
                                                                              "previous. Do you want to set color "
                                                                              "count to 32 (5 bits)?"),
                                      KV::Interface::Yes | KV::Interface::No, KV::Interface::Yes)
                   == KV::Interface::Yes);
    if (batch) {
        // Groups the count change with the colour change below, so nothing may return before the
        // matching endChange().
        archive->beginChange();
        setColorCount(count);
    }
    if (found) {
        // A palette that already holds the matching Data needs no command.
        if (found->m_data != m_data) {
            found->m_data->addRef();
            archive->pushChange(new PaletteSetData(this, found->m_data, archive->content()));
        }
    } else if (!isEmpty() && (!shared || (share != KV::NoShare && allowed))) {
        // Changes the Data itself, so other palettes that hold it show the new colours too.
        archive->pushChange(new PaletteChangeData(this, table, archive->content()));
    } else {
        // Reached when the palette is empty, or when it is shared and the caller or the user ruled
        // out changing the others. The old Data keeps its colours for them.
        auto* data = new Data(archive->content()->cache->addItem(QVariant()));
        data->fromPalette(table, true);
        archive->pushChange(new PaletteSetData(this, data, archive->content()));
    }
    if (batch)
        archive->endChange();
}

void MPalette::setSubItem(KV::SubItem id)
{
    // An unchanged identifier adds no undo step. The command carries both values, so the current
    // colour count goes along.
    if (id != m_id)
        m_list->archive()->pushChange(new PaletteChangeInfo(this, id, m_colorCount, m_list->archive()->content()));
}

void MPalette::setColorCount(quint16 count)
{
    if (count != m_colorCount)
        m_list->archive()->pushChange(new PaletteChangeInfo(this, m_id, count, m_list->archive()->content()));
}

// Writes the fields without an undo step; it is meant for PaletteChangeInfo, and other code goes
// through the setters.
void MPalette::changeInfo(KV::SubItem id, quint16 count)
{
    m_id = id;
    m_colorCount = count;
}

void MPalette::removeThis()
{
    m_list->remove(index());
}

bool MPalette::fromFile(KV::Archive& archive, const QString& path)
{
    QIODevice* device = archive.openFile(path, QIODevice::ReadOnly);
    if (!device)
        return false;
    KV::RGBA colours[256];
    // Preset to opaque black, so colours that the reader does not set have a defined value.
    for (KV::RGBA& c : colours)
        c = KV::RGBA(0, 0, 0, 255);
    const bool ok = KV::PaletteObject(colours).fromFile(device, KV::fileExtension(path).constData());
    archive.closeFile(device);
    if (ok && m_data) {
        // The command changes the shared Data, so the loaded colours reach the other instances as
        // well.
        auto* command = new PaletteChangeData(this, colours, m_list->archive()->content());
        command->setText(QObject::tr("Load palette at index %1 from file").arg(index()));
        m_list->archive()->pushChange(command);
    }
    return ok;
}

bool MPalette::toFile(KV::Archive& archive, const QString& path) const
{
    KV::RGBA colours[256];
    // Both tests come before the file is opened, so an empty palette does not touch an existing
    // file.
    if (!archive.isWritable(path) || !colors(colours))
        return false;
    QIODevice* device = archive.openFile(path, QIODevice::WriteOnly);
    if (!device)
        return false;
    KV::PaletteObject writer(colours);
    const bool ok = writer.toFile(device, "ACT");
    if (!ok) {
        archive.discardFile(device);
        return false;
    }
    // The result counts, since closing can still fail after the colours were written.
    return archive.closeFile(device);
}

unsigned MPalette::previousGroup() const
{
    const auto& palettes = m_list->archive()->content()->palettes;
    // The lambda reads groups by list position, so the search follows the current list order.
    return previousGroupPosition(index(), [&palettes](unsigned i) { return palettes[int(i)]->m_id.group; });
}

unsigned MPalette::nextGroup() const
{
    const auto& palettes = m_list->archive()->content()->palettes;
    return nextGroupPosition(index(), unsigned(palettes.size()),
                             [&palettes](unsigned i) { return palettes[int(i)]->m_id.group; });
}
