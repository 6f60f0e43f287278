/*
 * Manages a sprite archive as a list model: its sprites and palettes, undo, messages, loading,
 * saving, and export to and import from text definitions with image files. Lists, undo stack and
 * stream cache live in one Data object that is replaced as a whole on reset and load. Edits go as
 * commands through pushChange(), and nested batches hold the notices back until the outermost one
 * ends, when the messages are rebuilt. A save writes from a snapshot that holds counts on the
 * stored items, so editing can go on while another thread writes; its result returns through
 * queued signals.
 */
#include "msprites.h"

#include "media/importconflict.h"
#include "parser/mcodelexer.h"
#include "media/mpalette.h"
#include "media/mpalettes.h"
#include "media/paletteundocommand.h"
#include "media/sffcodec.h"
#include "media/sfffile.h"
#include "media/spriteundocommand.h"

#include "kv/archive/archive.h"
#include "kv/image/imagefile.h"
#include "kv/core/interface.h"
#include "kv/core/names.h"
#include "kv/core/jobstats.h"
#include "kv/image/paletteobject.h"
#include "kv/project/parentproject.h"
#include "kv/project/project.h"
#include "kv/project/simplemessages.h"
#include "kv/cache/packedcache.h"
#include "kv/cache/streamcache.h"
#include "kv/media/subitem.h"

#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QUndoStack>
#include <QtConcurrent>

#include <cstring>
#include <functional>
#include <numeric>

namespace {

// Bits of the load flags that this class reads beside those of KV::ProjectFile. They stay in
// m_loadFlags, so reload() treats the file the same way again.
constexpr unsigned CharacterFlag = 0x400;
constexpr unsigned SpriteArchiveFlag = 0x800;
constexpr unsigned RemoveDuplicatesFlag = 0x1000;

// The sprites every character needs, as group and the list of its images.
struct Required
{
    int group;
    QVector<int> images;
};

// Built once at the first call. The list comes to 13 * 3 + 3 * 6 + 3 * 2 = 63 sprites, so a
// character archive with none of them gets 63 warnings from checkErrors().
const QVector<Required>& requiredSprites()
{
    static const QVector<Required> list = [] {
        QVector<Required> result;
        for (int group : {5000, 5001, 5002, 5010, 5011, 5012, 5020, 5040, 5041, 5042, 5070, 5071, 5072})
            result.append({group, {0, 10, 20}});
        for (int group : {5030, 5031, 5032})
            result.append({group, {0, 10, 20, 30, 40, 50}});
        for (int group : {5060, 5061, 5062})
            result.append({group, {0, 10}});
        return result;
    }();
    return list;
}

} // namespace

// Everything a save needs once it has left the lists. toFile() creates it, m_pendingSave owns it
// while the writer runs, and commitSave() or saveDiscard() drops it. The entries of items, sprites
// and file.sprites at one position belong to the same sprite, so the three must be filled in step.
struct MSprites::SaveData
{
    SFFFile file;
    // The stored item of each sprite whose bytes the writer copies or decodes, one reference
    // each; null for sprites without own pixels. Stored bytes are never overwritten while
    // another holder keeps their item, so these are the sprites as they were at the snapshot.
    QVector<KV::StreamCache::Item*> items;
    // The sprites as at the snapshot, and the pixels the writer encoded again.
    QVector<MSprite*> sprites;
    // Filled by write() and read by keepEncoded(); each entry names its sprite by the position in
    // the snapshot.
    QVector<SFFFile::Encoded> encoded;

    SaveData() = default;
    // The destructor gives back the counts in items, so a copy would release them twice.
    SaveData(const SaveData&) = delete;
    SaveData& operator=(const SaveData&) = delete;
    ~SaveData()
    {
        for (KV::StreamCache::Item* item : qAsConst(items))
            if (item)
                item->release();
    }
    // Fetches the stored bytes (from wherever the cache keeps them) and writes the file; runs
    // on the writer's thread.
    bool write(QIODevice* device, QString* error)
    {
        for (int i = 0; i < items.size(); ++i)
            if (items[i])
                file.sprites[i].data = items[i]->rawData();
        return file.write(device, error, &encoded);
    }
    // Sprites whose pixels are still those written keep them in the form just written, so the
    // next save copies them.
    void keepEncoded(const QList<MSprite*>& current) const
    {
        // The user may have removed or changed sprites since the snapshot. A pointer is looked up
        // among the current sprites before it is followed, and the item is compared because an
        // edit during the save moves the block to a new item: the bytes just written are no longer
        // its pixels.
        const QSet<MSprite*> present(current.begin(), current.end());
        for (const SFFFile::Encoded& e : encoded) {
            MSprite* sprite = sprites[e.sprite];
            if (present.contains(sprite) && sprite->data()->item() == items[e.sprite])
                sprite->data()->keepEncoded(e.data, e.codec);
        }
    }
};

MSprites::Data::Data(MSprites* archive, unsigned undoLimit)
    : cache(KV::StreamCache::instance(new SFFCodec, KV::StreamCache::Configured)), owner(archive)
{
    // The configured kind of cache may not be available; the archive then works with one in
    // memory. The first call was given its own codec, so a new one is made here.
    if (!cache)
        cache = KV::StreamCache::instance(new SFFCodec, KV::StreamCache::Memory);
    // QUndoStack accepts a limit only while it is empty, so this comes before the first command.
    undoStack.setUndoLimit(int(undoLimit));
    // The clean state flips on edits, on undo back to the saved state and after a save, and
    // isModified() depends on it.
    QObject::connect(&undoStack, &QUndoStack::cleanChanged, archive, [archive] { emit archive->modified(); });
}

MSprites::Data::~Data()
{
    // The replaced blocks and the commands go before the cache their items belong to.
    releases.waitForFinished();
    // Commands may hold the last count of a block, whose item must be given back while the cache
    // still exists.
    undoStack.clear();
    cache->release();
}

MSprites::MSprites(unsigned undoLimit)
    : m_messages(new KV::SimpleMessages(this)), m_undoLimit(undoLimit), m_data(new Data(this, undoLimit)),
      m_palettes(new MPalettes(this)), m_save(*this, m_fileName, m_loadedAsCopy)
{
    // Queued signals copy their arguments into an event, and Qt can only do that with pointer
    // types registered by name.
    qRegisterMetaType<KV::Archive*>("KV::Archive*");
    qRegisterMetaType<QIODevice*>("QIODevice*");
    // Both signals are emitted on the writer's thread. The queued connection runs the slots in
    // this object's thread, where the lists and the undo stack may be touched.
    connect(this, &MSprites::asyncSaveFinished, this, &MSprites::saveFinished, Qt::QueuedConnection);
    connect(this, &MSprites::asyncSaveDiscard, this, &MSprites::saveDiscard, Qt::QueuedConnection);
}

MSprites::~MSprites()
{
    // The writer emits signals of this object and reads items of its cache, so it has to end
    // before anything is taken down.
    waitForSave();
    deleteData();
    delete m_palettes;
    delete m_messages;
}

// Leaves m_data pointing at an object that is about to go: a caller must replace it at once, as
// replaceData() does, or be the destructor.
void MSprites::deleteData()
{
    // Commands refer to sprites and palettes, so they go before these are queued for deletion.
    m_data->undoStack.clear();
    for (MSprite* sprite : qAsConst(m_data->sprites))
        KV::ProgressiveDeleter::enqueue(static_cast<KV::ProgressiveDeleter::Object*>(sprite), m_data);
    for (MPalette* palette : qAsConst(m_data->palettes))
        KV::ProgressiveDeleter::enqueue(static_cast<KV::ProgressiveDeleter::Object*>(palette), m_data);
    // From here the deleter owns the objects; the lists must not keep pointers to them. The Data
    // object is queued behind them because their items belong to its cache.
    m_data->sprites.clear();
    m_data->palettes.clear();
    KV::ProgressiveDeleter::enqueue(m_data);
}

// List model.

int MSprites::rowCount(const QModelIndex&) const
{
    return int(count());
}

unsigned MSprites::count() const
{
    return unsigned(m_data->sprites.size());
}

QVariant MSprites::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || unsigned(index.row()) >= count() || role != Qt::DisplayRole)
        return QVariant();
    const MSprite::Properties& p = m_data->sprites[index.row()]->properties();
    // Gives "5000, 10" or, with a name, "5000, 10 - Stand". MSprite::setProperty() takes the same
    // text back as Identifier, so the two formats must stay in step.
    return p.name.isEmpty() ? QStringLiteral("%1, %2").arg(p.group).arg(p.index)
                            : QStringLiteral("%1, %2 - %3").arg(p.group).arg(p.index).arg(p.name);
}

MSprite* MSprites::sprite(unsigned index) const
{
    return index < count() ? m_data->sprites[int(index)] : nullptr;
}

KV::Sprite* MSprites::at(unsigned index) const
{
    return sprite(index);
}

KV::Palettes* MSprites::palettes() const
{
    return m_palettes;
}

// Returns the first match at or after from, or -1. Groups and indices may occur more than once, so
// a caller that wants the next one searches again from the result plus 1. An id that is not text
// is compared by group and index alone.
int MSprites::find(unsigned from, const QVariant& id) const
{
    KV::SubItem item;
    const bool text = id.type() == QVariant::String;
    if (text) {
        if (!KV::SubItem::parse(id.toString(), item))
            return -1;
    } else {
        item = id.value<KV::SubItem>();
    }
    for (unsigned i = from; i < count(); ++i) {
        const MSprite::Properties& p = m_data->sprites[int(i)]->properties();
        if ((text && p.name.compare(id.toString(), Qt::CaseInsensitive) == 0)
            || (p.group == item.group && p.index == item.number))
            return int(i);
    }
    return -1;
}

// A negative result puts the left sprite first. Version 1.01 sorts group 9000 to the front,
// sprites without a palette behind those with one, and sprites with a group 1 palette before the
// rest, which keeps them next to each other as checkErrors() wants them. Other versions sort by
// group and then index alone.
int MSprites::compare(unsigned left, unsigned right) const
{
    const MSprite::Properties& a = m_data->sprites[int(left)]->properties();
    const MSprite::Properties& b = m_data->sprites[int(right)]->properties();
    if (m_version == SFFFile::V101) {
        if (a.group == 9000)
            return b.group == 9000 ? a.index - b.index : -1;
        if (b.group == 9000)
            return 1;
        if (!a.palette)
            return 1;
        if (!b.palette)
            return -1;
        const bool aCharacter = static_cast<MPalette*>(a.palette)->subItem().group == 1;
        const bool bCharacter = static_cast<MPalette*>(b.palette)->subItem().group == 1;
        if (aCharacter != bCharacter)
            return aCharacter ? -1 : 1;
        // Keeps sprites of one palette together. The order between two palettes follows their
        // addresses, so only the grouping can be relied on.
        if (!aCharacter && a.palette != b.palette)
            return a.palette < b.palette ? -1 : 1;
    }
    return a.group != b.group ? a.group - b.group : a.index - b.index;
}

// Edits.

MSprite* MSprites::insert(unsigned index, const MSprite::Properties& properties, const QImage& image,
                          KV::ShareMode share)
{
    // The sprite starts with an item that has no pixels yet and joins the list first; setImage()
    // then works on it as on any sprite of the list.
    auto* created = new MSprite(this, properties, new MSprite::Data(m_data->cache->addItem(QVariant()), this));
    // Insertion and image are two commands, and the batch makes them one undo step. Without an
    // image there is one command and no need for a batch.
    if (!image.isNull())
        beginChange();
    pushChange(new SpriteInsert(index, created, m_data));
    if (!image.isNull()) {
        // OwnPalette replaces the palette given in properties by one made from the image's colour
        // table, or by none for an image that is not indexed.
        created->setImage(image, false, KV::Sprite::OwnPalette, nullptr, share);
        endChange();
    }
    return created;
}

KV::Sprite* MSprites::insert(unsigned index, const QVariant& id, const QImage& image, KV::ShareMode share)
{
    MSprite::Properties properties;
    // The id comes in one of three forms: a map of named values, a whole Properties value, or just
    // group and index as text or SubItem. Keys absent from the map count as 0 or empty, and a
    // palette that is not found leaves the sprite without one.
    if (id.type() == QVariant::Map) {
        const QVariantMap map = id.toMap();
        const int palette = m_palettes->find(0, map.value(QStringLiteral("Palette"), QString()));
        properties.palette = palette >= 0 ? m_palettes->at(unsigned(palette)) : nullptr;
        KV::SubItem item;
        KV::SubItem::parse(map.value(QStringLiteral("Identifier"), QString()).toString(), item);
        properties.group = item.group;
        properties.index = item.number;
        properties.x = map.value(QStringLiteral("OffsetX"), 0).toInt();
        properties.y = map.value(QStringLiteral("OffsetY"), 0).toInt();
        properties.flags = quint16(map.value(QStringLiteral("Flags"), 0).toUInt());
        properties.name = map.value(QStringLiteral("Name"), QString()).toString();
    } else if (id.canConvert<MSprite::Properties>()) {
        properties = id.value<MSprite::Properties>();
    } else {
        KV::SubItem item;
        if (id.type() == QVariant::String)
            KV::SubItem::parse(id.toString(), item);
        else
            item = id.value<KV::SubItem>();
        properties.group = item.group;
        properties.index = item.number;
    }
    return insert(index, properties, image, share);
}

void MSprites::remove(unsigned index)
{
    if (index < count())
        pushChange(new SpriteRemove(index, m_data->sprites[int(index)], m_data));
}

void MSprites::move(unsigned from, unsigned to)
{
    if (from != to && from < count() && to < count())
        pushChange(new SpriteMove(from, to, m_data));
}

void MSprites::clear()
{
    beginChange();
    // Taken from the end, so each command's position is right at its time and undo, running
    // backwards, puts the sprites back in order.
    while (count())
        pushChange(new SpriteRemove(count() - 1, m_data->sprites.last(), m_data));
    endChange();
}

// Takes over the command, so a caller must not use it afterwards. push() runs its redo() at once,
// which means the change is in effect on return in both cases.
void MSprites::pushChange(QUndoCommand* command)
{
    if (m_undoLimit > 0) {
        m_data->undoStack.push(command);
        return;
    }
    // Without undo the command runs once and goes. The stack does not learn of it and sends no
    // signal, so modified() is emitted here.
    command->redo();
    delete command;
    emit modified();
}

// Batches and notifications.

void MSprites::beginChange()
{
    // Opens a level in two places: the macro gathers commands into one undo step, and the flag on
    // batches remembers whether this level changed the number of sprites. Each call needs its
    // endChange().
    m_data->undoStack.beginMacro(QString());
    m_data->batches.push(false);
}

void MSprites::endChange()
{
    m_data->undoStack.endMacro();
    const bool countChanged = m_data->batches.pop();
    // Only the outermost level notifies. An inner one hands its flag up: when an insert() with an
    // image runs inside splitRGB(), the count change reaches listeners once, at the end of the
    // split.
    if (m_data->batches.isEmpty())
        setModified(countChanged);
    else
        m_data->batches.top() = m_data->batches.top() || countChanged;
}

// The one place where a change becomes visible to listeners. Inside a batch it is only noted;
// outside, the messages are rebuilt before changed() goes out, so a listener already finds them up
// to date.
void MSprites::setModified(bool countChanged)
{
    if (inBatch()) {
        m_data->batches.top() = m_data->batches.top() || countChanged;
        return;
    }
    checkErrors();
    emit changed(countChanged);
    if (m_palettes->changePending())
        m_palettes->palettesChanged();
}

// For changes that leave the number of sprites alone. In a batch there is nothing to note, since
// endChange() notifies in any case.
void MSprites::notifyChanged()
{
    if (!inBatch())
        setModified(false);
}

void MSprites::beginInsert(int first, int last)
{
    beginInsertRows(QModelIndex(), first, last);
}

void MSprites::endInsert()
{
    endInsertRows();
    setModified(true);
}

void MSprites::beginRemove(int first, int last)
{
    beginRemoveRows(QModelIndex(), first, last);
}

void MSprites::endRemove()
{
    endRemoveRows();
    setModified(true);
}

void MSprites::beginMove(int from, int to)
{
    // Qt counts the target row before the moved one is taken out. Moving row 2 to 5 therefore
    // passes 6, while moving row 5 to 2 passes 2.
    beginMoveRows(QModelIndex(), from, from, QModelIndex(), from < to ? to + 1 : to);
}

void MSprites::endMove()
{
    endMoveRows();
    notifyChanged();
}

void MSprites::undo()
{
    // The commands that are undone notify as they do when first run. The extra level holds those
    // notices back, so a macro of many commands leads to a single check and signal after it.
    m_data->batches.push(false);
    m_data->undoStack.undo();
    m_data->batches.pop();
    notifyChanged();
}

void MSprites::redo()
{
    m_data->batches.push(false);
    m_data->undoStack.redo();
    m_data->batches.pop();
    notifyChanged();
}

namespace {

// The positions of the items of each group and number met so far.
using Uses = QHash<QPair<int, int>, QVector<int>>;

// One warning for each earlier item of the same group and number, the nearest first.
void warnEarlierUses(KV::SimpleMessages& messages, Uses& uses, const QPair<int, int>& id, int position,
                     const char* kind)
{
    // Creates the entry when it is new. checkErrors() later asks for the required sprites with
    // contains(), so each sprite has to pass through here.
    QVector<int>& earlier = uses[id];
    // Positions are shown counted from 1. If the sprites at 0, 3 and 7 share an id, position 7
    // gets two warnings, the first about #4 and the second about #1.
    for (auto j = earlier.crbegin(); j != earlier.crend(); ++j)
        messages.add(KV::Message::Warning,
                     QStringLiteral("The group %1, index %2 is already in use by %3 #%4!")
                         .arg(id.first)
                         .arg(id.second)
                         .arg(QLatin1String(kind))
                         .arg(*j + 1),
                     unsigned(position), 0);
    earlier.append(position);
}

} // namespace

// Rebuilds the whole message list, so messages added by others, such as those of a load or a
// failed save, last only until the next call. canSave() asks the user when there are entries of
// kind Error; warnings do not hold a save up.
void MSprites::checkErrors()
{
    m_messages->beginChange();
    m_messages->clear();
    Uses uses;
    uses.reserve(m_data->sprites.size());
    for (int i = 0; i < m_data->sprites.size(); ++i) {
        MSprite* sprite = m_data->sprites[i];
        const MSprite::Properties& p = sprite->properties();
        const unsigned line = unsigned(i);
        if (sprite->isEmpty()) {
            m_messages->add(KV::Message::Error, QStringLiteral("Empty sprite!"), line, 0);
        } else {
            const QImage::Format format = sprite->imageInformation().format;
            if (format == QImage::Format_Indexed8 && !p.palette)
                m_messages->add(KV::Message::Error, QStringLiteral("Indexed sprite without palette!"), line, 0);
            if (format != QImage::Format_Indexed8 && m_version != SFFFile::V201)
                m_messages->add(KV::Message::Error, QStringLiteral("Image format not supported in this version!"),
                                line, 0);
        }
        // Sprites 0,0 and 9000,0 are exempt on both sides of the check below: they get no warning
        // themselves and excuse the sprite behind them.
        auto isBody = [](const MSprite::Properties& q) { return (q.group == 0 || q.group == 9000) && q.index == 0; };
        // In version 1.01 a sprite with a palette of group 1 is expected behind another one with
        // such a palette. With palette 1,1 at position 7 and palette 2,0 at position 6, position 7
        // gets the warning. The first sprite has nothing before it and is left out.
        if (m_character && m_version == SFFFile::V101 && i > 0 && p.palette
            && static_cast<MPalette*>(p.palette)->subItem().group == 1 && !isBody(p)) {
            const MSprite::Properties& previous = m_data->sprites[i - 1]->properties();
            if (!isBody(previous)
                && (!previous.palette || static_cast<MPalette*>(previous.palette)->subItem().group != 1))
                m_messages->add(KV::Message::Warning,
                                QStringLiteral("Sprite can't receive the group 1 (character) palette at his position!"),
                                line, 0);
        }
        warnEarlierUses(*m_messages, uses, {p.group, p.index}, i, "sprite");
    }
    // Runs after the loop, when uses knows all sprites.
    if (m_character)
        for (const Required& required : requiredSprites())
            for (int image : required.images)
                if (!uses.contains(qMakePair(required.group, image)))
                    m_messages->add(KV::Message::Warning,
                                    QStringLiteral("Required sprite %1, %2 is missing!").arg(required.group).arg(image), 0, 0);
    // A table of its own, since a palette 1,1 and a sprite 1,1 do not clash.
    Uses paletteUses;
    paletteUses.reserve(m_data->palettes.size());
    for (int i = 0; i < m_data->palettes.size(); ++i) {
        MPalette* palette = m_data->palettes[i];
        if (palette->isEmpty())
            m_messages->add(KV::Message::Error, QStringLiteral("Empty palette!"), unsigned(i), 0);
        warnEarlierUses(*m_messages, paletteUses, {palette->subItem().group, palette->subItem().number}, i, "palette");
    }
    m_messages->endChange();
}

void MSprites::refreshTextures()
{
    // Shared pixels and colours have one texture each.
    QSet<MSprite::Data*> images;
    for (MSprite* sprite : qAsConst(m_data->sprites))
        if (sprite->data() && !images.contains(sprite->data())) {
            images.insert(sprite->data());
            sprite->data()->refreshTexture();
        }
    QSet<MPalette::Data*> colourSets;
    for (MPalette* palette : qAsConst(m_data->palettes)) {
        if (!palette->data() || colourSets.contains(palette->data()))
            continue;
        colourSets.insert(palette->data());
        KV::RGBA colours[256];
        // Palettes may fill fewer than 256 colours; the others must not be left undefined in the
        // texture.
        for (KV::RGBA& c : colours)
            c = KV::RGBA(0, 0, 0, 255);
        palette->colors(colours);
        palette->data()->texture.fromPalette(colours);
    }
}

// Project file.

void MSprites::reset()
{
    // Handles the result of a running save first, because the slots work on the data and file name
    // cleared below.
    waitForSave();
    beginResetModel();
    replaceData();
    m_fileName.clear();
    m_header.clear();
    endResetModel();
}

// Swaps in an empty Data with a new cache and undo stack. It reports only the palette rows itself;
// the sprite rows are up to the caller, so reset() and fromFile() wrap it in a model reset.
void MSprites::replaceData()
{
    // Counted before deleteData() empties the list. With no palettes no rows are reported, as a
    // range from 0 to -1 is not valid.
    const int palettes = m_data->palettes.size();
    if (palettes > 0)
        m_palettes->beginRemove(0, palettes - 1);
    deleteData();
    m_data = new Data(this, m_undoLimit);
    if (palettes > 0)
        m_palettes->endRemove();
}

unsigned MSprites::capabilities() const
{
    return KV::ProjectFile::AsyncSave;
}

bool MSprites::isModified() const
{
    // A file opened as a copy counts as modified although its undo stack is clean.
    return m_loadedAsCopy || !m_data->undoStack.isClean();
}

bool MSprites::isEmpty() const
{
    return m_data->sprites.isEmpty() && m_data->palettes.isEmpty();
}

void MSprites::reload()
{
    // As the project opens it: the palette files first, then the file with the same flags.
    const QString name = fileName();
    reset();
    loadPaletteFiles();
    fromFile(*archive(), name, m_loadFlags & ~KV::ProjectFile::CopyFlag, nullptr);
}

void MSprites::deleteThis()
{
    delete this;
}

KV::Messages* MSprites::fileMessages() const
{
    return m_messages;
}

void MSprites::waitForSave()
{
    // The queued result of a finished save is handled before anything replaces the data.
    m_save.wait(this);
}

// Fills the empty lists from a parsed file. Palettes come first because sprites refer to them by
// position in the file, which is also the position in m_data->palettes as long as that list starts
// empty.
void MSprites::load(const SFFFile& file, MSprite::Data::UploadMethod upload)
{
    // The palettes' and then the sprites' items join the cache's list at the end, in order,
    // under one lock, and are packed once all are stored.
    const KV::PackingBatch batch(m_data->cache);
    QVector<KV::StreamCache::Item*> items;
    items.reserve(file.palettes.size() + file.sprites.size());
    QVector<MPalette::Data*> paletteData;
    for (const SFFFile::Palette& source : file.palettes) {
        MPalette::Data* data;
        // A link names an earlier entry whose colours this one shares. paletteData gets an entry
        // for linked palettes too, so that its positions match those in the file.
        if (source.link >= 0) {
            data = paletteData[source.link];
            data->addRef();
        } else {
            items.append(m_data->cache->newItem(QVariant()));
            // 1024 bytes are 256 colours of 4 bytes; a block with any other length stays without
            // colours.
            data = new MPalette::Data(items.last());
            // A listing read for a search is never shown: its colours need no texture.
            if (source.rgba.size() == 1024 && file.readPixels)
                data->fromPalette(reinterpret_cast<const KV::RGBA*>(source.rgba.constData()), true);
        }
        paletteData.append(data);
        auto* palette = new MPalette(m_palettes, KV::SubItem{source.group, source.index}, source.colours, data);
        palette->setRecord(source.record);
        palette->setLoadedColours(source.loaded);
        palette->setFromPaletteFile(source.external);
        m_data->palettes.append(palette);
    }
    // Converted for all sprites at once on several threads before the loop. An empty list means
    // that textures are built at their first use.
    const QVector<KV::Texture::ImageData*> textures =
        upload == MSprite::Data::UploadOnUse ? QVector<KV::Texture::ImageData*>() : textureData(file);
    QVector<MSprite::Data*> spriteData;
    spriteData.reserve(file.sprites.size());
    m_data->sprites.reserve(file.sprites.size());
    for (const SFFFile::Sprite& source : file.sprites) {
        MSprite::Data* data;
        if (source.link >= 0) {
            // Works as for the palettes: the block is shared and gets one more count, which the
            // sprite below takes over.
            data = spriteData[source.link];
            data->addRef();
        } else {
            items.append(m_data->cache->newItem(QVariant()));
            data = new MSprite::Data(items.last(), this, upload);
            if (source.hasPixels()) {
                // The bytes go into the cache in the form the file has them, so loading does not
                // encode anything and a later save can copy them.
                data->fromData(source.storedBytes(), source.pixelInfo(), source.codec, source.crc);
                // The size of spriteData is the position of this sprite, as its entry is appended
                // only further down. updateTexture() takes over the prepared data and clears the
                // pending mark set by fromData().
                if (!textures.isEmpty())
                    data->updateTexture(textures[spriteData.size()]);
            }
        }
        spriteData.append(data);
        MSprite::Properties properties;
        properties.palette = source.palette >= 0 ? m_data->palettes[source.palette] : nullptr;
        properties.group = source.group;
        properties.index = source.index;
        properties.x = source.x;
        properties.y = source.y;
        properties.flags = source.flags;
        properties.name = source.comment;
        auto* sprite = new MSprite(this, properties, data);
        sprite->setRecord(source.record);
        m_data->sprites.append(sprite);
    }
    // newItem() left the items outside the cache's list; they join it here together and in order.
    m_data->cache->addItems(items);
}

// The option holds the enum's number, 0 to 2. Reading it takes a lookup, so fromFile() does it
// once for a whole archive.
MSprite::Data::UploadMethod MSprites::textureUpload() const
{
    return MSprite::Data::UploadMethod(
        option(QLatin1String(KV::Names::texUploadMethod), int(MSprite::Data::UploadOnUse)).toInt());
}

// The caller owns the entries. Sprites that link to another one or have no decoded image keep
// null, which updateTexture() takes as nothing to upload.
QVector<KV::Texture::ImageData*> MSprites::textureData(const SFFFile& file)
{
    QVector<KV::Texture::ImageData*> textures(file.sprites.size(), nullptr);
    QVector<int> positions(file.sprites.size());
    std::iota(positions.begin(), positions.end(), 0);
    // Each task writes only the slot of its own position and only reads the file, so no lock is
    // needed. blockingMap() returns when all are done, which keeps the references captured here
    // valid.
    QtConcurrent::blockingMap(positions, [&file, &textures](int i) {
        const SFFFile::Sprite& sprite = file.sprites[i];
        if (sprite.link < 0 && !sprite.image.isNull()) {
            textures[i] = new KV::Texture::ImageData;
            KV::Texture::dataFromImage(sprite.image, *textures[i]);
        }
    });
    return textures;
}

bool MSprites::fromFile(KV::Archive& archive, const QString& name, unsigned flags, KV::JobStats* stats)
{
    return fromFile(archive, name, flags, stats, {});
}

// Replaces the content by that of a file. A file that cannot be opened leaves the old content in
// place and sets the version to 0; one that opens but fails to parse leaves the archive empty with
// an error message. With items given, their ids are passed to the reader as file.only.
bool MSprites::fromFile(KV::Archive& archive, const QString& name, unsigned flags, KV::JobStats* stats,
                        const QVector<KV::SubItem>& items)
{
    QIODevice* device = archive.openFile(name, QIODevice::ReadOnly);
    if (!device) {
        m_version = 0;
        return false;
    }
    // A listing for a search is not watched, as a copy is not.
    fileLoaded(archive, name, flags & (KV::ProjectFile::CopyFlag | KV::ProjectFile::ListFlag));
    waitForSave();
    // Without undo history the archive's palettes stay (those of the project's palette
    // files): the file's join them.
    SFFFile file;
    // Has to be copied out before replaceData() throws the old lists away. loadPaletteFiles()
    // clears the undo stack at its end, which is what lets its palettes through here.
    if (m_data->undoStack.count() == 0)
        file.palettes = palettesForFile();
    // They go to a new cache, each with colours of its own: the file may replace the one
    // another shares.
    for (SFFFile::Palette& palette : file.palettes)
        palette.link = -1;
    beginResetModel();
    replaceData();
    flags |= SpriteArchiveFlag;
    // Kept for reload(), which must read the pixels even if this call is only a listing.
    m_loadFlags = flags & ~KV::ProjectFile::ListFlag;
    m_character = flags & CharacterFlag;
    // Read once for the whole file, since it also decides whether the reader keeps decoded images.
    const MSprite::Data::UploadMethod upload = textureUpload();
    // Textures made now need the images; else only the stored forms go to the cache.
    file.keepImages = upload != MSprite::Data::UploadOnUse;
    file.readPixels = !(flags & KV::ProjectFile::ListFlag);
    file.progress = stats;
    // Lets the reader ask for the character's colours in the middle of parsing; whoever is
    // connected to the signal fills the array.
    file.characterColours = [this](KV::RGBA(&colours)[256]) { emit charPaletteNeeded(colours); };
    for (const KV::SubItem& item : items)
        file.only.insert({quint16(item.group), quint16(item.number)});
    QString error;
    const bool ok = file.read(device, m_character, &error);
    archive.closeFile(device);
    // Taken over even when reading failed, because checkErrors() below judges by the version.
    m_version = file.version;
    m_header = file.header;
    // The count covers the palettes kept from before as well as the file's own, since all of them
    // are in file.palettes and load() appends each one.
    if (ok && !file.palettes.isEmpty())
        m_palettes->beginInsert(0, file.palettes.size() - 1);
    if (ok)
        load(file, upload);
    if (ok && !file.palettes.isEmpty())
        m_palettes->endInsert();
    // Runs inside the model reset and without undo commands, so to the views and the undo stack
    // the file looks as if it had been read that way.
    if (ok && (flags & RemoveDuplicatesFlag))
        removeDuplicateSprites();
    endResetModel();
    // Clears the message list, so the reader's messages can only be added after it.
    checkErrors();
    if (!ok) {
        if (!error.isEmpty())
            m_messages->add(KV::Message::Error, error, 0, 0);
        return false;
    }
    for (const QString& message : qAsConst(file.messages))
        m_messages->add(KV::Message::Error, message, 0, 0);
    emit changed(true);
    m_loadedAsCopy = flags & KV::ProjectFile::CopyFlag;
    // A copy does not take over the name of the file it was read from.
    if (!m_loadedAsCopy)
        m_fileName = name;
    KV::ProjectFile::fromFile(archive, name, flags, nullptr);
    return true;
}

// Equal pixels in other stored bytes (another encoding, other colours of a PCX) stay apart:
// the file keeps them as they are.
bool MSprites::sameStoredForm(const MSprite::Data* a, const MSprite::Data* b)
{
    if (!a->item() || !b->item())
        return a->item() == b->item();
    // The codec is compared first, which spares fetching both byte arrays when it already differs.
    return a->item()->format() == b->item()->format() && a->item()->rawData() == b->item()->rawData();
}

// Compares each sprite with those before it, the nearest first. If 0, 3 and 7 are equal, 3 takes
// over the block of 0, and 7 then takes the block of 3, which by now is that of 0: all end on one
// block. The number of comparisons grows with the square of the list, so it runs only when the
// load flags ask for it.
void MSprites::removeDuplicateSprites()
{
    QVector<MSprite::Data*> replaced;
    for (int i = 1; i < m_data->sprites.size(); ++i) {
        MSprite* sprite = m_data->sprites[i];
        if (sprite->isEmpty())
            continue;
        for (int j = i - 1; j >= 0; --j) {
            MSprite::Data* candidate = m_data->sprites[j]->data();
            if (candidate && candidate != sprite->data() && candidate->isEqualTo(sprite->data())
                && sameStoredForm(candidate, sprite->data())) {
                // Added before replaceData(), which takes this count over and hands back the one
                // of the old block. That one is collected for release.
                candidate->addRef();
                replaced.append(sprite->replaceData(candidate));
                break;
            }
        }
    }
    if (replaced.isEmpty())
        return;
    // Freeing many blocks takes time, so it goes to the pool. The future is kept in releases
    // because the destructor of Data must wait for it: the items belong to the cache it gives up.
    m_data->releases.addFuture(QtConcurrent::run(QThreadPool::globalInstance(), [replaced] {
        for (MSprite::Data* block : replaced)
            block->release();
    }));
}

void MSprites::copy() const
{
    MSprite* selected = sprite(m_selected);
    if (!selected)
        return;
    const MSprite::Properties& p = selected->properties();
    QImage image = selected->image();
    // The sprite's values travel as text entries of the image under the keys that paste() reads; a
    // key changed here has to change there too.
    image.setText(QStringLiteral("group"), QString::number(p.group));
    image.setText(QStringLiteral("index"), QString::number(p.index));
    image.setText(QStringLiteral("xaxis"), QString::number(p.x));
    image.setText(QStringLiteral("yaxis"), QString::number(p.y));
    image.setText(QStringLiteral("flags"), QString::number(p.flags));
    image.setText(QStringLiteral("name"), p.name);
    QGuiApplication::clipboard()->setImage(image, QClipboard::Clipboard);
}

void MSprites::cut()
{
    copy();
    if (m_selected < count())
        remove(m_selected);
}

bool MSprites::paste()
{
    const QImage image = QGuiApplication::clipboard()->image(QClipboard::Clipboard);
    if (image.isNull())
        return false;
    MSprite::Properties properties;
    // An image from another program has no such entries; the empty text converts to 0, so it comes
    // in as 0,0 without an offset.
    properties.group = image.text(QStringLiteral("group")).toInt();
    properties.index = image.text(QStringLiteral("index")).toInt();
    properties.x = image.text(QStringLiteral("xaxis")).toInt();
    properties.y = image.text(QStringLiteral("yaxis")).toInt();
    properties.flags = quint16(image.text(QStringLiteral("flags")).toUInt());
    properties.name = image.text(QStringLiteral("name"));
    // Goes in front of the selected sprite, or at the end when the selection lies beyond it. The
    // palette comes from the image's own colours, since insert() uses OwnPalette.
    insert(qMin(m_selected, count()), properties, image, KV::Share);
    return true;
}

// Finds the box in which all chosen sprites fit with their axes on one point: axis is the room
// needed left of and above it, extent the room right of and below it. For 40 x 80 with axis 20,70
// and 60 x 50 with axis 10,45 this gives axis 20,70 and extent 50,10, a box of 70 x 80.
void MSprites::fullAxis(bool all, int group, int first, int last, QPoint& axis, QPoint& extent) const
{
    // Starting at 0 keeps both results from going negative. Empty sprites still count for the
    // axis, but have no size for the extent.
    axis = extent = QPoint(0, 0);
    for (MSprite* sprite : qAsConst(m_data->sprites)) {
        const MSprite::Properties& p = sprite->properties();
        if (!all && (p.group != group || p.index < first || p.index > last))
            continue;
        axis.setX(qMax(axis.x(), p.x));
        axis.setY(qMax(axis.y(), p.y));
        if (!sprite->isEmpty()) {
            const KV::ImageInfo info = sprite->imageInformation();
            extent.setX(qMax(extent.x(), info.width - p.x));
            extent.setY(qMax(extent.y(), info.height - p.y));
        }
    }
}

bool MSprites::hasNonIndexedSprites() const
{
    for (MSprite* sprite : qAsConst(m_data->sprites))
        if (!sprite->isEmpty() && sprite->imageInformation().format != QImage::Format_Indexed8)
            return true;
    return false;
}

// The first palette on a block becomes its root, and later ones on the same block link to the
// root's position. The colours are filled in for linked entries too, so fromFile() and snapshot()
// can cut a link and still have them.
QVector<SFFFile::Palette> MSprites::palettesForFile() const
{
    QVector<SFFFile::Palette> list;
    QHash<const MPalette::Data*, int> roots;
    for (MPalette* palette : qAsConst(m_data->palettes)) {
        SFFFile::Palette out;
        out.group = quint16(palette->subItem().group);
        out.index = quint16(palette->subItem().number);
        out.colours = palette->colorCount();
        out.link = roots.value(palette->data(), -1);
        // list has not received this entry yet, so its size is the position the entry will get.
        if (palette->data() && out.link < 0)
            roots.insert(palette->data(), list.size());
        if (!palette->isEmpty())
            out.rgba = palette->data()->item()->data();
        out.record = palette->record();
        out.loaded = palette->loadedColours();
        out.external = palette->isFromPaletteFile();
        list.append(out);
    }
    return list;
}

// Collects the state of the archive in the calling thread, so that the writer does not depend on
// lists that may change meanwhile. Pixels are not copied: the snapshot takes a count on each item
// instead.
std::unique_ptr<MSprites::SaveData> MSprites::snapshot() const
{
    auto save = std::make_unique<SaveData>();
    save->file.version = m_version;
    save->file.header = m_header;
    save->file.character = m_character;
    // A version 2 file holds its palettes itself: those of the palette files go in only when
    // a sprite uses them.
    QSet<const KV::Palette*> used;
    for (MSprite* sprite : qAsConst(m_data->sprites))
        used.insert(sprite->properties().palette);
    // Maps a position in the list to the one in the file, with -1 for a palette left out. If the
    // second of three is left out, the entries become 0, -1 and 1.
    QVector<int> position(m_data->palettes.size(), -1);
    const QVector<SFFFile::Palette> palettes = palettesForFile();
    for (int i = 0; i < palettes.size(); ++i) {
        MPalette* palette = m_data->palettes[i];
        if (m_version != SFFFile::V101 && palette->isFromPaletteFile() && !used.contains(palette))
            continue;
        SFFFile::Palette out = palettes[i];
        // Sharing the colours of one left out, it holds them itself.
        out.link = out.link >= 0 ? position[out.link] : -1;
        position[i] = save->file.palettes.size();
        save->file.palettes.append(out);
    }
    QHash<const MSprite::Data*, int> spriteRoots;
    save->items.fill(nullptr, m_data->sprites.size());
    for (MSprite* sprite : qAsConst(m_data->sprites)) {
        const MSprite::Properties& p = sprite->properties();
        SFFFile::Sprite out;
        // The file's fields are 16 bits wide while the properties have 32, so the values are
        // narrowed here.
        out.group = quint16(p.group);
        out.index = quint16(p.index);
        out.x = qint16(p.x);
        out.y = qint16(p.y);
        out.flags = p.flags;
        out.comment = p.name;
        out.record = sprite->record();
        // A sprite without a palette, or with one that is not in the list, ends up with -1.
        out.palette = p.palette ? position.value(m_data->palettes.indexOf(static_cast<MPalette*>(p.palette)), -1) : -1;
        out.link = spriteRoots.value(sprite->data(), -1);
        if (out.link < 0 && !sprite->isEmpty()) {
            spriteRoots.insert(sprite->data(), save->file.sprites.size());
            KV::StreamCache::Item* item = sprite->data()->item();
            // This count protects the bytes during the save: MSprite::Data::fromImage() sees more
            // than one holder and moves to a new item instead of overwriting this one.
            item->addRef();
            save->items[save->file.sprites.size()] = item;
            out.info = sprite->data()->info;
            out.codec = item->format();
        }
        save->file.sprites.append(out);
        save->sprites.append(sprite);
    }
    return save;
}

// Adds the palettes that the project keeps in files of their own, as group 1 with the map's key as
// number. Files that cannot be read are passed over. It needs a project and an archive, and does
// nothing without them.
void MSprites::loadPaletteFiles()
{
    if (!m_paletteFiles || !project() || !archive())
        return;
    const QMap<unsigned, QString> files = m_paletteFiles();
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        KV::RGBA table[256];
        if (!readPaletteFile(*archive(), project()->absolutePath() + QLatin1Char('/') + it.value(), table))
            continue;
        // NoShare gives each palette its own colours even when two files are equal, so that
        // editing one does not change the other.
        MPalette* palette = m_palettes->insertAt(m_palettes->count(), table, KV::NoShare, 1, int(it.key()));
        // The mark decides later where the palette is saved: snapshot() leaves an unused one out
        // of a version 2 file, and savePalettes() writes it back to its own file.
        palette->setFromPaletteFile(true);
        palette->setLoadedColours(palette->data()->item()->data());
    }
    // Loading is no edit to undo. fromFile() also relies on the empty stack to keep these
    // palettes.
    m_data->undoStack.clear();
}

bool MSprites::readPaletteFile(KV::Archive& archive, const QString& path, KV::RGBA (&table)[256])
{
    QIODevice* device = archive.openFile(path, QIODevice::ReadOnly);
    if (!device)
        return false;
    // A file with fewer than 256 colours leaves the others opaque black.
    for (KV::RGBA& colour : table)
        colour = KV::RGBA(0, 0, 0, 255);
    KV::PaletteObject reader(table);
    const bool read = reader.fromFile(device, KV::fileExtension(path).constData());
    archive.closeFile(device);
    return read;
}

// Writes the group 1 palettes back to their files and goes on after a failure, so one bad file
// does not keep the others from being written. The result is true only if none failed.
bool MSprites::savePalettes(KV::Archive& archive, const QString& folder) const
{
    if (!m_paletteFiles)
        return true;
    const QMap<unsigned, QString> files = m_paletteFiles();
    bool written = true;
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        // Never beside the target folder.
        if (it.value().startsWith(QLatin1String("../")))
            continue;
        const int found = m_palettes->find(0, QVariant::fromValue(KV::SubItem{1, int(it.key())}));
        MPalette* palette = found >= 0 ? m_palettes->palette(unsigned(found)) : nullptr;
        KV::RGBA table[256];
        // Version 1.01 writes each palette found under a number of the map; later versions hold
        // palettes themselves, so only those that came from a palette file go back to one.
        if (!palette || !palette->colors(table) || (m_version != SFFFile::V101 && !palette->isFromPaletteFile()))
            continue;
        const QString path = folder + it.value();
        KV::RGBA current[256];
        // The ACT format stores red, green and blue without alpha, so a difference in alpha alone
        // must not count as a change.
        const auto sameColour = [](const KV::RGBA& a, const KV::RGBA& b) {
            return a.red == b.red && a.green == b.green && a.blue == b.blue;
        };
        // A file that already has these colours is left untouched.
        if (readPaletteFile(archive, path, current) && std::equal(table, table + 256, current, sameColour))
            continue;
        QIODevice* device = archive.openFile(path, QIODevice::WriteOnly);
        if (!device) {
            written = false;
        } else if (KV::PaletteObject(table).toFile(device, "ACT")) {
            // closeFile() stands first so that it still runs when an earlier palette failed.
            written = archive.closeFile(device) && written;
        } else {
            archive.discardFile(device);
            written = false;
        }
    }
    return written;
}

// Refuses true colour sprites in versions that cannot hold them. In the asynchronous case true
// means only that the save has started: its outcome comes later through saveFinished() or
// saveDiscard().
bool MSprites::toFile(KV::Archive& archive, const QString& name, unsigned flags, KV::JobStats* stats)
{
    if (m_version != SFFFile::V201 && hasNonIndexedSprites())
        return false;
    QIODevice* device = m_save.begin(archive, name, &m_data->undoStack);
    if (!device)
        return false;
    fileSaved(archive, name, flags & KV::ProjectFile::CopyFlag);
    // Taken before the writer starts. From here on edits no longer affect what is written.
    m_pendingSave = snapshot();
    SaveData* save = m_pendingSave.get();
    save->file.progress = stats;
    if (!(flags & KV::ProjectFile::AsyncFlag)) {
        QString error;
        if (!save->write(device, &error)) {
            saveDiscard(&archive, device, error);
            return false;
        }
        return commitSave(&archive, device, flags);
    }
    KV::Archive* target = &archive;
    // The task works on the snapshot and the device and leaves the rest to the signals. The plain
    // pointer holds because m_pendingSave is reset only in the slots that those signals reach.
    m_save.runAsync([this, save, target, device, name, flags] {
        QString error;
        if (save->write(device, &error))
            emit asyncSaveFinished(target, device, name, flags);
        else
            emit asyncSaveDiscard(target, device, error);
    });
    return true;
}

bool MSprites::commitSave(KV::Archive* archive, QIODevice* device, unsigned flags)
{
    // Has to run before the reset, which drops the list of encoded forms and the counts on the
    // items. It changes no pixels, so it does no harm if the commit fails afterwards.
    m_pendingSave->keepEncoded(m_data->sprites);
    m_pendingSave.reset();
    if (!m_save.commit(*archive, device, flags, &m_data->undoStack)) {
        saveFailed(QStringLiteral("The file could not be written."));
        return false;
    }
    // A copy goes with its project's copy, which writes the palettes beside it.
    if (!(flags & KV::ProjectFile::CopyFlag) && project()
        && !savePalettes(*archive, project()->absolutePath() + QLatin1Char('/'))) {
        saveFailed(QStringLiteral("A palette file could not be written."));
        return false;
    }
    return true;
}

void MSprites::saveFinished(KV::Archive* archive, QIODevice* device, const QString&, unsigned flags)
{
    // The result can be dropped, since commitSave() has already reported a failure through
    // saveFailed().
    commitSave(archive, device, flags);
}

void MSprites::saveDiscard(KV::Archive* archive, QIODevice* device, const QString& error)
{
    // Gives back the counts on the items, so later edits can write into them directly again.
    m_pendingSave.reset();
    m_save.discard(*archive, device);
    saveFailed(error);
}

void MSprites::saveFailed(const QString& error)
{
    m_messages->add(KV::Message::Error, QStringLiteral("The SFF was not saved: %1").arg(error), 0, 0);
    // The archive still has unsaved changes; the signal makes listeners ask for its state again.
    emit modified();
}

QString MSprites::saveQuestion(int errors)
{
    return QStringLiteral("Found %1 error(s). Do you want to save anyway?\n"
                          "Choosing 'Yes' saves the sprites as they are: M.U.G.E.N. may not open the file "
                          "(you can convert the sprites by changing the current version on the status bar).\n"
                          "'No' will cancel this operation and you can manually fix the issues.")
        .arg(errors);
}

// Returns false so that canSave() can refuse and explain in one statement.
bool MSprites::refuseSave(const QString& reason)
{
    KV::Interface::askUser(KV::Interface::Warning, tr("Save SFF"), reason, KV::Interface::Ok, KV::Interface::Ok);
    return false;
}

// Two states are refused outright: no sprites at all, and an indexed sprite without a palette.
// Other errors, such as an empty sprite, are put to the user, with No as the preset answer.
bool MSprites::canSave() const
{
    if (m_data->sprites.isEmpty())
        return refuseSave(tr("You can't save an empty SFF because M.U.G.E.N. will not open it."));
    for (MSprite* sprite : qAsConst(m_data->sprites))
        if (!sprite->isEmpty() && sprite->imageInformation().format == QImage::Format_Indexed8 && !sprite->palette())
            return refuseSave(tr("You can't save this SFF without palettes."));
    const int errors = m_messages->count(KV::Message::Error);
    if (errors == 0)
        return true;
    return KV::Interface::askUser(KV::Interface::Warning, tr("Save SFF"), saveQuestion(errors),
                                  KV::Interface::Yes | KV::Interface::No, KV::Interface::No)
           == KV::Interface::Yes;
}

void MSprites::setVersion(Version version, KV::JobStats* stats)
{
    if (version == m_version)
        return;
    const Version old = m_version;
    // Set before the conversion, because MSprite::setImage() reads the owner's version to decide
    // whether an image must be reduced to 256 colours.
    m_version = version;
    beginChange();
    if (version != SFFFile::V201) {
        if (stats)
            stats->setMaximum(count());
        // Goes over a copy of the list, since the changes pushed inside work on the archive's own.
        // When a shared block is converted in place, its other sprites become indexed with it and
        // are skipped when their turn comes.
        for (MSprite* sprite : QList<MSprite*>(m_data->sprites)) {
            if (!sprite->isEmpty() && sprite->imageInformation().format != QImage::Format_Indexed8)
                sprite->setImage(sprite->image(MSprite::NoPalette), false, KV::Sprite::OwnPalette, nullptr, KV::Share);
            if (stats)
                stats->incrementValue();
        }
    }
    // Comes last in the batch, so undo restores the old version before it brings back the old
    // images.
    pushChange(new VersionChanged(this, old, version));
    endChange();
}

namespace {

// One text of an export: UTF-8 with line feeds, or Latin-1 with CRLF (already in the pieces).
class DefinitionText
{
public:
    explicit DefinitionText(bool latin1) : m_latin1(latin1) {}
    DefinitionText& operator<<(const QString& piece)
    {
        m_bytes += m_latin1 ? piece.toLatin1() : piece.toUtf8();
        return *this;
    }
    const QByteArray& bytes() const { return m_bytes; }

private:
    bool m_latin1;
    QByteArray m_bytes;
};

// flush() is part of the result, so an error that shows only when buffered bytes reach the disk
// counts as a failure.
bool writeFile(const QString& path, const std::function<bool(QIODevice*)>& write)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && write(&file) && file.flush();
}

} // namespace

// Writes a definition text with one ACT file per set of colours and one PNG per image beside it.
// The suffix def selects the form with [Pal] and [Sprite] sections; any other gives [PaletteDef]
// and [SpriteDef], the sections that importFromFiles() reads.
bool MSprites::exportToFiles(const QString& path, int group, KV::JobStats* stats, QStringList* failed)
{
    QStringList failures;
    QFile definition(path);
    // Opened before any image is written, so a path that cannot be written ends the export without
    // leaving other files behind. Its text is written last, when all file names are known.
    if (!definition.open(QIODevice::WriteOnly)) {
        if (failed)
            *failed = QStringList{path};
        return false;
    }
    const QFileInfo info(path);
    const QString folder = info.path() + QLatin1Char('/');
    const bool maker = info.suffix() == QLatin1String("def");

    QList<MSprite*> sprites;
    QList<MPalette*> palettes;
    // A negative group takes everything. Otherwise only the filled sprites of the group go out,
    // with each palette that their indexed images use listed once.
    if (group < 0) {
        sprites = m_data->sprites;
        palettes = m_data->palettes;
    } else {
        for (MSprite* sprite : qAsConst(m_data->sprites)) {
            if (sprite->properties().group != group || sprite->isEmpty())
                continue;
            sprites.append(sprite);
            auto* palette = static_cast<MPalette*>(sprite->palette());
            if (sprite->imageInformation().format == QImage::Format_Indexed8 && palette && palette->data()
                && !palettes.contains(palette))
                palettes.append(palette);
        }
    }
    if (stats)
        stats->setMaximum(unsigned(palettes.size() + sprites.size()));

    DefinitionText text(maker);
    if (maker)
        text << QStringLiteral("[Output]\r\n;filename = ") + info.completeBaseName()
                    + QStringLiteral(".sff\r\n\r\n[Option]\r\nsprite.compress.5 = lz5\r\nsprite.compress.8 = png8\r\n"
                                     "sprite.compress.24 = png24\r\nsprite.compress.32 = png32\r\n"
                                     "sprite.decompressonload = 0\r\npal.reversepng = 0\r\n\r\n");
    else
        text << QStringLiteral(";0 always import the palette, 1 import only if all colors doesn't match to any "
                               "existing palette\nnoDuplicatePal = 0\n");

    bool cancelled = false;
    // Keyed by the block, not the palette: if 1,1 and 1,2 share their colours, only 1-1.act is
    // written and both entries name it.
    QHash<const MPalette::Data*, QString> paletteFiles;
    if (maker && !palettes.isEmpty())
        text << QStringLiteral("[Pal]\r\n");
    for (MPalette* palette : qAsConst(palettes)) {
        if (!palette->isEmpty()) {
            const KV::SubItem id = palette->subItem();
            if (!paletteFiles.contains(palette->data())) {
                const QString name = QStringLiteral("%1-%2.act").arg(id.group).arg(id.number);
                KV::RGBA colours[256];
                palette->colors(colours);
                if (!writeFile(folder + name, [&](QIODevice* d) { return KV::PaletteObject(colours).toFile(d, "ACT"); }))
                    failures << folder + name;
                paletteFiles.insert(palette->data(), name);
            }
            const QString file = paletteFiles.value(palette->data());
            // The last two numbers are the first and last colour index: 256 colours at 1,1 give
            // "1,1, 1-1.act, 0,255".
            if (maker)
                text << QStringLiteral("%1,%2, %3, 0,%4\r\n").arg(id.group).arg(id.number).arg(file).arg(palette->colorCount() - 1);
            else
                text << QStringLiteral("\n[PaletteDef]\ngroup = %1\nnumber = %2\nfile = %3\n").arg(id.group).arg(id.number).arg(file);
        }
        if (stats) {
            stats->incrementValue();
            // After a cancel the text still gets what was gathered so far. A cancel is not a
            // failure, so it does not appear in the list of failed files.
            if ((cancelled = stats->wasCancelled()))
                break;
        }
    }

    QHash<const MSprite::Data*, QString> imageFiles;
    if (!cancelled && maker && !sprites.isEmpty())
        text << QStringLiteral("\r\n[Sprite]\r\n");
    for (MSprite* sprite : qAsConst(sprites)) {
        if (cancelled)
            break;
        if (!sprite->isEmpty()) {
            const MSprite::Properties& p = sprite->properties();
            auto* palette = static_cast<MPalette*>(p.palette);
            // Without a palette there is nothing to name in the entry, so such a sprite is written
            // like a true colour one.
            const bool indexed = sprite->imageInformation().format == QImage::Format_Indexed8 && palette;
            if (maker) {
                const bool decompress = p.flags & MSprite::Properties::DecompressOnLoad;
                const bool removeColours = m_version >= SFFFile::V200 && indexed && palette->colorCount() < 256;
                // Options stand in a section of their own, so the [Sprite] section is opened again
                // behind them for the entry that follows.
                if (decompress || removeColours) {
                    text << QStringLiteral("\r\n[Option]\r\n");
                    if (decompress)
                        text << QStringLiteral("sprite.decompressonload = 1\r\n");
                    if (removeColours)
                        text << QStringLiteral("sprite.removecolors = 32,255\r\n");
                    text << QStringLiteral("\r\n[Sprite]\r\n");
                }
            }
            // Works as for the palettes: sprites on one block share the file named after the first
            // of them.
            if (!imageFiles.contains(sprite->data())) {
                const QString name = QStringLiteral("%1-%2.png").arg(p.group).arg(p.index);
                const QImage image = sprite->image(MSprite::RemappedPalette);
                if (!writeFile(folder + name, [&](QIODevice* d) { return KV::saveImage(d, "PNG", image); }))
                    failures << folder + name;
                imageFiles.insert(sprite->data(), name);
            }
            const QString file = imageFiles.value(sprite->data());
            if (maker) {
                text << QStringLiteral("%1,%2, %3, %4,%5").arg(p.group).arg(p.index).arg(file).arg(p.x).arg(p.y);
                text << (indexed ? QStringLiteral(" ? usepal = %1,%2\r\n").arg(palette->subItem().group).arg(palette->subItem().number)
                                 : QStringLiteral("\r\n"));
            } else {
                text << QStringLiteral("\n[SpriteDef]\ngroup = %1\nimage = %2\nxaxis = %3\nyaxis = %4\nflags = %5\n")
                            .arg(p.group).arg(p.index).arg(p.x).arg(p.y).arg(unsigned(p.flags));
                if (indexed)
                    text << QStringLiteral("palette = %1,%2\n").arg(palette->subItem().group).arg(palette->subItem().number);
                text << QStringLiteral("file = %1\n").arg(file);
            }
        }
        if (stats) {
            stats->incrementValue();
            cancelled = stats->wasCancelled();
        }
    }
    // The definition goes to the front of the failures, since the other files are of little use
    // without it.
    if (definition.write(text.bytes()) != text.bytes().size() || !definition.flush())
        failures.prepend(path);
    if (failed)
        *failed = failures;
    return failures.isEmpty();
}

namespace {

struct PalItem
{
    // A position of 0 or more is a palette to overwrite; a negative value adds a new one.
    int target = -2;
    KV::SubItem id;
    QString file;
};

struct SprItem
{
    // Null means that a new sprite is inserted. A pointer is kept and not a position, because
    // insertions during the import shift the positions.
    MSprite* target = nullptr;
    KV::SubItem id;
    QPoint axis;
    quint16 flags = 0;
    KV::SubItem palette;
    QString file;
};

} // namespace

// Works in two passes. The first reads the whole text and settles each conflict with existing
// items, so all questions come before any change; the second applies palettes and then sprites in
// one batch. A file that cannot be opened changes nothing.
void MSprites::importFromFiles(const QString& path, int position, ConflictMode mode, KV::JobStats* stats)
{
    QFile source(path);
    if (!source.exists() || !source.open(QIODevice::ReadOnly))
        return;
    const QString text = QString::fromUtf8(source.readAll());
    source.close();
    const QString folder = QFileInfo(path).path() + QLatin1Char('/');
    ImportConflict conflict(mode);
    bool sharePalettes = false;
    QList<PalItem> palItems;
    QList<SprItem> sprItems;

    MCodeLexer lexer(text, nullptr);
    auto tokenText = [&lexer] { return lexer.tokenString(); };
    // Reads "= number" and returns the token behind it. When something else stands there, that
    // token is returned and value stays as it was, so the caller goes on from the right place.
    auto readInt = [&lexer](int& value) {
        MToken t = lexer.nextToken();
        if (t != MToken::Equal)
            return t;
        t = lexer.nextToken();
        if (t != MToken::Integer)
            return t;
        value = lexer.tokenInt();
        return lexer.nextToken();
    };
    MToken t = lexer.nextToken();
    for (;;) {
        if (t == MToken::OpenBracket
            || (t == MToken::Identifier && tokenText() != QLatin1String("noDuplicatePal"))) {
            const MToken u = lexer.nextToken();
            const QString section = tokenText();
            if (u != MToken::Identifier
                || (section != QLatin1String("SpriteDef") && section != QLatin1String("PaletteDef"))) {
                t = u;
                continue;
            }
            const bool isSprite = section == QLatin1String("SpriteDef");
            PalItem pal;
            SprItem spr;
            int group = 0, index = 0, x = 0, y = 0, flags = 0;
            // Skips the closing bracket and starts with the first token of the next line. The
            // block then runs as long as its lines begin with a name, and the token that ends it
            // is handled by the outer loop.
            t = lexer.skipLine();
            while (t == MToken::Identifier) {
                const QString key = tokenText().toLower();
                if (key == QLatin1String("group")) {
                    t = readInt(group);
                } else if (key == QLatin1String("number") || (isSprite && key == QLatin1String("image"))) {
                    t = readInt(index);
                } else if (isSprite && key == QLatin1String("xaxis")) {
                    t = readInt(x);
                } else if (isSprite && key == QLatin1String("yaxis")) {
                    t = readInt(y);
                } else if (isSprite && key == QLatin1String("flags")) {
                    t = readInt(flags);
                } else if (isSprite && key == QLatin1String("palette")) {
                    int paletteGroup = 0;
                    t = readInt(paletteGroup);
                    spr.palette.group = paletteGroup;
                    // "palette = 1,2" gives group 1 and number 2; without the comma only the group
                    // is set.
                    if (t == MToken::Comma && lexer.nextToken() == MToken::Integer) {
                        spr.palette.number = lexer.tokenInt();
                        t = lexer.nextToken();
                    }
                } else if (key == QLatin1String("file") || (isSprite && key == QLatin1String("pcxfile"))) {
                    t = lexer.nextToken();
                    if (t == MToken::Equal) {
                        QString rest;
                        // Takes the rest of the line as it is, so file names may contain spaces.
                        // They are relative to the folder of the definition.
                        t = lexer.skipLine(rest);
                        (isSprite ? spr.file : pal.file) = folder + rest.trimmed();
                    }
                } else {
                    t = lexer.nextToken();
                }
            }
            const QString file = isSprite ? spr.file : pal.file;
            // A block without a file that exists is dropped before any question is asked about it.
            if (file.isEmpty() || !QFile::exists(file))
                continue;
            const KV::SubItem id{group, index};
            if (isSprite) {
                spr.id = id;
                spr.axis = QPoint(x, y);
                spr.flags = quint16(flags);
                // Only sprites already in the archive can conflict. Two blocks with the same id in
                // one text both come in.
                const int found = find(0, QVariant::fromValue(id));
                if (found >= 0) {
                    const ImportConflict::Choice choice =
                        conflict.resolve(QStringLiteral("sprite group '%1' number '%2'").arg(group).arg(index));
                    if (choice == ImportConflict::Skip)
                        continue;
                    // With the choice to insert, the target stays null and a second sprite with
                    // this id is added.
                    if (choice == ImportConflict::Replace)
                        spr.target = sprite(unsigned(found));
                }
                sprItems.append(spr);
            } else {
                pal.id = id;
                pal.target = m_palettes->find(0, QVariant::fromValue(id));
                if (pal.target >= 0) {
                    const ImportConflict::Choice choice =
                        conflict.resolve(QStringLiteral("palette group '%1' number '%2'").arg(group).arg(index));
                    if (choice == ImportConflict::Skip)
                        continue;
                    if (choice == ImportConflict::Insert)
                        pal.target = -1;
                }
                palItems.append(pal);
            }
        } else if (t == MToken::Identifier) {
            t = lexer.nextToken();
            if (t == MToken::Equal)
                t = lexer.nextToken();
            if (t == MToken::Integer) {
                sharePalettes = lexer.tokenInt() > 0;
                t = lexer.nextToken();
            }
        } else {
            break;
        }
    }

    // A negative position appends.
    if (position < 0)
        position = int(count());
    beginChange();
    if (stats)
        stats->setMaximum(unsigned(palItems.size() + sprItems.size()));
    bool cancelled = false;
    const KV::ShareMode paletteShare = sharePalettes ? KV::Share : KV::NoShare;
    for (const PalItem& item : qAsConst(palItems)) {
        KV::RGBA colours[256];
        // A palette file that cannot be opened gives a palette of opaque black instead of
        // undefined colours.
        for (KV::RGBA& c : colours)
            c = KV::RGBA(0, 0, 0, 255);
        QFile act(item.file);
        if (act.open(QIODevice::ReadOnly))
            KV::PaletteObject(colours).fromFile(&act, KV::fileExtension(item.file).constData());
        if (item.target < 0)
            m_palettes->add(colours, QVariant::fromValue(item.id), paletteShare);
        else
            m_palettes->palette(unsigned(item.target))->setColors(colours, paletteShare);
        if (stats) {
            stats->incrementValue();
            if ((cancelled = stats->wasCancelled()))
                break;
        }
    }
    bool inserted = false;
    QHash<QString, MSprite*> loaded;
    for (const SprItem& item : qAsConst(sprItems)) {
        if (cancelled)
            break;
        // Looked up now and not while reading, since the palette may have been added by the loop
        // above. If there is none, the sprite gets no palette.
        const int paletteAt = m_palettes->find(0, QVariant::fromValue(item.palette));
        MPalette* palette = paletteAt >= 0 ? m_palettes->palette(unsigned(paletteAt)) : nullptr;
        MSprite* target = item.target;
        if (!target) {
            // Inserted empty and filled below like a replaced one. The position moves on, so new
            // sprites keep the order of the text.
            target = insert(unsigned(position++), MSprite::Properties(), QImage(), KV::Share);
            inserted = true;
        }
        MSprite::Properties properties;
        properties.palette = palette;
        properties.group = item.id.group;
        properties.index = item.id.number;
        properties.x = item.axis.x();
        properties.y = item.axis.y();
        properties.flags = item.flags;
        // The text has no field for a name, so a replaced sprite loses the one it had.
        target->setProperties(properties);
        const auto earlier = loaded.constFind(item.file);
        // Each file is loaded once; later sprites that name it take the block of the first.
        // setImage() with a share mode alone leaves the palette set above untouched, and a file
        // that cannot be read leaves the sprite empty.
        if (earlier == loaded.constEnd()) {
            QImage image;
            QFile png(item.file);
            if (png.open(QIODevice::ReadOnly))
                KV::loadImage(&png, KV::fileExtension(item.file).constData(), image);
            target->setImage(image, KV::Share);
            loaded.insert(item.file, target);
        } else if (earlier.value()->data() != target->data()) {
            // Shares the image already loaded from that file, as an undoable change.
            earlier.value()->data()->addRef();
            pushChange(new SpriteSetData(target, earlier.value()->data(), m_data));
        }
        if (stats) {
            stats->incrementValue();
            cancelled = stats->wasCancelled();
        }
    }
    // Reached after a cancel too, so what was imported until then stays and can be undone in one
    // step.
    endChange();
    if (inserted)
        setModified(true);
}
