/*
 * Loads, edits and writes a sound archive, and serves its sounds as a list model. The sounds, undo
 * stack, cache and batch levels live in one data block that can be swapped as a whole. Edits go
 * through pushChange to a command, which changes the list with the row helpers and reports through
 * notifyChange. Loading keeps samples as slices of the file, and saving writes a snapshot, so
 * editing can go on during an asynchronous save. Anything that drops the sounds must wait for a
 * running save first.
 */
#include "msounds.h"

#include "media/msound.h"
#include "media/qsndv1header.h"
#include "media/soundsource.h"
#include "media/soundundocommand.h"

#include "kv/archive/archive.h"
#include "kv/archive/filesystemarchive.h"
#include "kv/core/interface.h"
#include "kv/core/jobstats.h"
#include "kv/project/simplemessages.h"
#include "kv/sound_editor/wav.h"
#include "kv/cache/packedcache.h"
#include "kv/cache/streamcache.h"

#include <QBuffer>
#include <QDataStream>
#include <QFileInfo>
#include <QHash>
#include <QThreadPool>
#include <QtConcurrent>
#include <QtEndian>

#include <functional>
#include <memory>

namespace {

const char Signature[12] = {'E', 'l', 'e', 'c', 'b', 'y', 't', 'e', 'S', 'n', 'd', '\0'};
const char Banner[] = "Saved by Korvane";

KV::SubItem subItemOf(const QVariant& id, bool* ok)
{
    // A SubItem is accepted as it is; anything else is read as text, and ok tells whether that
    // worked.
    if (id.userType() == qMetaTypeId<KV::SubItem>()) {
        *ok = true;
        return id.value<KV::SubItem>();
    }
    KV::SubItem item;
    *ok = KV::SubItem::parse(id.toString(), item);
    return item;
}

} // namespace

MSounds::Data::Data(MSounds* owner, unsigned undoLimit)
    : cache(KV::StreamCache::instance(nullptr, KV::StreamCache::Configured)), owner(owner)
{
    undo.setUndoLimit(int(undoLimit));
    QObject::connect(&undo, &QUndoStack::cleanChanged, owner, &KV::OrganizableObject::modified);
}

MSounds::Data::~Data()
{
    // The commands go before the sounds, since they refer to them.
    undo.clear();
    qDeleteAll(sounds);
    if (cache)
        cache->release();
}

void MSounds::Data::delayedDelete()
{
    // Disconnected first, so that clearing the stack doesn't signal an owner that may be in the
    // middle of its destruction.
    undo.disconnect();
    undo.clear();
    for (MSound* sound : qAsConst(sounds))
        KV::ProgressiveDeleter::enqueue(sound, this);
    // The sounds now belong to the deleter. Emptying the list keeps the destructor from deleting
    // them again, and the block itself is queued after them.
    sounds.clear();
    KV::ProgressiveDeleter::enqueue(this);
}

MSounds::MSounds(unsigned undoLimit)
    : m_messages(new KV::SimpleMessages(this)), m_header(newHeader()), m_data(new Data(this, undoLimit)),
      m_undoLimit(undoLimit), m_save(*this, m_fileName, m_loadedAsCopy)
{
    // Queued signals store their arguments, so these pointer types must be known to the meta-type
    // system.
    qRegisterMetaType<KV::Archive*>();
    qRegisterMetaType<QIODevice*>();
    // The save's worker thread emits these two signals. Queuing them makes the completion run in
    // this object's thread, where the sounds and messages may be changed.
    connect(this, &MSounds::asyncSaveFinished, this, &MSounds::saveFinished, Qt::QueuedConnection);
    connect(this, &MSounds::asyncSaveDiscard, this, &MSounds::saveDiscard, Qt::QueuedConnection);
}

MSounds::~MSounds()
{
    // The queued completion would never reach a destroyed archive: complete the save here.
    waitForSave();
    // The block stays readable (and empty) until the deleter's turn.
    removeAllRows([this] { m_data->delayedDelete(); });
    delete m_messages;
}

int MSounds::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_data->sounds.size();
}

QVariant MSounds::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_data->sounds.size())
        return {};
    const MSound* sound = m_data->sounds.at(index.row());
    return QStringLiteral("%1, %2").arg(sound->group()).arg(sound->itemIndex());
}

void MSounds::move(unsigned from, unsigned to)
{
    if (from == to || from >= count() || to >= count())
        return;
    pushChange(new SoundMove(m_data, from, to));
}

void MSounds::beginChange()
{
    m_data->undo.beginMacro(QString());
    // Each nesting level has its own entry, telling whether the number of sounds changed within
    // it.
    m_data->batches.push(false);
}

void MSounds::endChange()
{
    // A call without a matching beginChange does nothing.
    if (m_data->batches.isEmpty())
        return;
    m_data->undo.endMacro();
    const bool changedCount = m_data->batches.pop();
    // An inner batch passes its flag to the one around it. Only closing the outermost batch checks
    // the sounds and emits the signal.
    if (!m_data->batches.isEmpty()) {
        m_data->batches.top() = m_data->batches.top() || changedCount;
        return;
    }
    checkErrors();
    emit changed(changedCount);
}

void MSounds::remove(unsigned index)
{
    if (index < count())
        pushChange(new SoundRemove(m_data, index, m_data->sounds.at(int(index))));
}

int MSounds::compare(unsigned left, unsigned right) const
{
    // Both positions must be in range; they aren't checked here.
    const MSound* a = m_data->sounds.at(int(left));
    const MSound* b = m_data->sounds.at(int(right));
    return a->group() != b->group() ? a->group() - b->group() : a->itemIndex() - b->itemIndex();
}

MSound* MSounds::at(unsigned index) const
{
    return index < count() ? m_data->sounds.at(int(index)) : nullptr;
}

KV::Sound* MSounds::insert(unsigned index, const QVariant& id, const KV::SoundSample& sample)
{
    KV::SubItem item;
    bool ok = false;
    if (id.type() == QVariant::Map)
        ok = KV::SubItem::parse(id.toMap().value(QStringLiteral("Identifier")).toString(), item);
    else
        item = subItemOf(id, &ok);
    // An identifier that can't be read doesn't stop the insertion: the sound gets a default one.
    return insert(index, ok ? item : KV::SubItem(), sample);
}

MSound* MSounds::insert(unsigned index, KV::SubItem id, const KV::SoundSample& sample)
{
    // The block's first reference passes to the new sound, so nothing is released here.
    auto* sound = new MSound(this, id, MSound::Data::create(m_data->cache, sample));
    pushChange(new SoundInsert(m_data, index, sound));
    return sound;
}

int MSounds::find(unsigned from, const QVariant& id) const
{
    bool ok = false;
    const KV::SubItem item = subItemOf(id, &ok);
    if (!ok)
        return -1;
    for (unsigned i = from; i < count(); ++i)
        if (m_data->sounds.at(int(i))->item() == item)
            return int(i);
    return -1;
}

void MSounds::clear()
{
    // The running save is finished before the list is emptied. The removals then form a single
    // undo step and go from the end, so no position shifts.
    waitForSave();
    beginChange();
    while (count() > 0)
        remove(count() - 1);
    endChange();
}

unsigned MSounds::count() const
{
    return unsigned(m_data->sounds.size());
}

void MSounds::reset()
{
    // Must come first: the save works with the file name and data that are replaced below.
    waitForSave();
    m_fileName.clear();
    m_version = Version4;
    m_header = newHeader();
    m_unread = 0;
    removeAllRows([this] { replaceData(); });
}

bool MSounds::isModified() const
{
    // An archive loaded as a copy counts as modified even when its undo stack is clean.
    return m_loadedAsCopy || !m_data->undo.isClean();
}

bool MSounds::isEmpty() const
{
    return m_data->sounds.isEmpty();
}

void MSounds::undo()
{
    m_data->undo.undo();
}

void MSounds::redo()
{
    m_data->undo.redo();
}

void MSounds::reload()
{
    fromFile(*archive(), fileName(), 0, nullptr);
}

bool MSounds::canSave() const
{
    if (!isEmpty())
        return true;
    KV::Interface::askUser(KV::Interface::Warning, QStringLiteral("Save SND"),
                           QStringLiteral("You can't save an empty SND because M.U.G.E.N. will "
                                          "not open it."),
                           KV::Interface::Ok, KV::Interface::Ok);
    return false;
}

void MSounds::deleteThis()
{
    delete this;
}

KV::Messages* MSounds::fileMessages() const
{
    return m_messages;
}

void MSounds::waitForSave()
{
    m_save.wait(this);
}

void MSounds::cut()
{
    if (m_selected < count())
        remove(m_selected);
}

KV::StreamCache* MSounds::cache() const
{
    return m_data->cache;
}

const QList<MSound*>& MSounds::sounds() const
{
    return m_data->sounds;
}

void MSounds::pushChange(QUndoCommand* command)
{
    // Without an undo limit above 0 the command runs once and is deleted. The stack sees nothing
    // of it, so the signal is emitted by hand.
    if (m_undoLimit > 0) {
        m_data->undo.push(command);
        return;
    }
    command->redo();
    delete command;
    emit modified();
}

void MSounds::insertSound(unsigned position, MSound* sound)
{
    // A position beyond the end is lowered to the end, so the announced row is the one really
    // filled.
    const int row = std::min(int(position), m_data->sounds.size());
    beginInsertRows(QModelIndex(), row, row);
    m_data->sounds.insert(row, sound);
    endInsertRows();
}

void MSounds::removeSound(unsigned position)
{
    if (position >= count())
        return;
    beginRemoveRows(QModelIndex(), int(position), int(position));
    m_data->sounds.removeAt(int(position));
    endRemoveRows();
}

void MSounds::moveSound(unsigned from, unsigned to)
{
    if (from >= count() || to >= count() || from == to)
        return;
    // Qt counts the target before the row is taken out, QList::move after it. Moving 1 to 3 is
    // announced as 4, but the list is told 3.
    beginMoveRows(QModelIndex(), int(from), int(from), QModelIndex(), int(from < to ? to + 1 : to));
    m_data->sounds.move(int(from), int(to));
    endMoveRows();
}

void MSounds::notifyChange(bool countChanged)
{
    // Within a batch only the innermost level's flag is updated; endChange carries it outwards.
    if (!m_data->batches.isEmpty()) {
        m_data->batches.top() = m_data->batches.top() || countChanged;
        return;
    }
    checkErrors();
    emit changed(countChanged);
}

void MSounds::checkErrors()
{
    // The messages are rebuilt from nothing each time, grouped into one change for their
    // listeners.
    m_messages->beginChange();
    m_messages->clear();
    // Earlier positions of each identifier, so every repeat is named without a quadratic scan.
    QHash<QPair<int, int>, QVector<int>> seen;
    for (int e = 0; e < m_data->sounds.size(); ++e) {
        const MSound* sound = m_data->sounds.at(e);
        if (sound->isEmpty())
            m_messages->add(KV::Message::Error, QStringLiteral("Empty sound!"), unsigned(e), 0);
        QVector<int>& before = seen[qMakePair(sound->group(), sound->itemIndex())];
        // Goes backwards, so the nearest repeat is named first. If positions 0, 2 and 5 share an
        // identifier, the sound at 5 gets warnings about #3 and then #1.
        for (auto i = before.crbegin(); i != before.crend(); ++i)
            m_messages->add(KV::Message::Warning,
                            QStringLiteral("The group %1, index %2 is already in use by sound #%3!")
                                .arg(sound->group()).arg(sound->itemIndex()).arg(*i + 1),
                            unsigned(e), 0);
        before.append(e);
    }
    m_messages->endChange();
}

void MSounds::replaceData()
{
    // The old block must be handed over before the pointer is overwritten. Its undo history goes
    // with it.
    m_data->delayedDelete();
    m_data = new Data(this, m_undoLimit);
}

void MSounds::dropSounds()
{
    removeAllRows([this] {
        // Undo commands may refer to the sounds, so a block with history is replaced as a whole.
        // Without history the sounds can be deleted at once and the block, with its cache, is used
        // again.
        if (m_data->undo.count() > 0) {
            replaceData();
            return;
        }
        qDeleteAll(m_data->sounds);
        m_data->sounds.clear();
    });
}

void MSounds::removeAllRows(const std::function<void()>& drop)
{
    // The count is taken before drop empties the list. An empty list is not announced, because Qt
    // doesn't accept a range from 0 to -1.
    const int rows = m_data->sounds.size();
    if (rows > 0)
        beginRemoveRows(QModelIndex(), 0, rows - 1);
    drop();
    if (rows > 0)
        endRemoveRows();
}

// Loading

bool MSounds::loadFailure(const QString& text, unsigned line)
{
    // Earlier messages give way to this single error. The fixed result of false lets callers
    // report and return in one statement.
    m_messages->beginChange();
    m_messages->clear();
    m_messages->add(KV::Message::Error, text, line, 0);
    m_messages->endChange();
    return false;
}

bool MSounds::fromFile(KV::Archive& archive, const QString& name, unsigned flags, KV::JobStats* job)
{
    QIODevice* device = archive.openFile(name, QIODevice::ReadOnly);
    if (!device) {
        m_version = Version(0);
        return loadFailure(QStringLiteral("Can't open \"%1\"!").arg(name), 0);
    }
    // A listing for a search is not watched, as a copy is not.
    fileLoaded(archive, name, flags & (CopyFlag | ListFlag));
    // Items of the old sounds may still be referenced by a running save.
    waitForSave();
    // The old sounds go before the new file is read, so a failed load leaves the list empty.
    dropSounds();
    m_unread = 0;
    // The list fills without row signals. On failure the partial result can therefore be deleted
    // quietly, and on success the rows are announced together.
    const bool read = readSounds(device, job, !(flags & ListFlag));
    archive.closeFile(device);
    if (!read) {
        qDeleteAll(m_data->sounds);
        m_data->sounds.clear();
        return false;
    }
    if (!m_data->sounds.isEmpty()) {
        beginInsertRows(QModelIndex(), 0, m_data->sounds.size() - 1);
        endInsertRows();
    }
    // Remembered so that a later save can take unedited samples from this file.
    m_source = sourcePath(archive, name);
    checkErrors();
    emit changed(true);
    m_loadedAsCopy = flags & CopyFlag;
    if (!m_loadedAsCopy)
        m_fileName = name;
    KV::ProjectFile::fromFile(archive, name, flags, nullptr);
    return true;
}

// Reads the sounds into the (empty, unannounced) list, and on success the file's header.
// The file is read whole at once, and the sounds' samples are kept as slices of it; every
// offset and length is checked against its size before anything is taken from it.
bool MSounds::readSounds(QIODevice* source, KV::JobStats* job, bool samples)
{
    const KV::PackingBatch batch(m_data->cache);
    const QByteArray file = source->readAll();
    QBuffer buffer;
    buffer.setData(file);
    buffer.open(QIODevice::ReadOnly);
    const qint64 fileSize = file.size();
    QDataStream stream(&buffer);
    stream.setByteOrder(QDataStream::LittleEndian);

    // This block holds the signature followed by the version, which is only decoded from its bytes
    // at the end.
    char start[QSNDv1Header::Offset];
    if (stream.readRawData(start, sizeof start) != int(sizeof start)
        || memcmp(start, Signature, sizeof Signature) != 0) {
        m_version = Version(0);
        return loadFailure(QStringLiteral("This is not an SND file!"), 0);
    }
    QSNDv1Header header;
    stream >> header;
    if (stream.status() != QDataStream::Ok)
        return loadFailure(QStringLiteral("The SND header is truncated!"), 0);
    // Read as unsigned, a count of -1 becomes 4294967295 and fails the check below. Dividing the
    // space left after the header by the sub-header size bounds the loop before any sound is
    // created.
    const quint32 count = quint32(header.count);
    if (qint64(count) > (fileSize - QSNDv1Header::FileSize) / QSNDv1SubHeader::Size)
        return loadFailure(QStringLiteral("The SND declares %1 sounds, more than the file holds!")
                               .arg(count), 0);
    if (job)
        job->setMaximum(count);

    // Each sub-header is read where readSound left the buffer, so the sounds are followed by their
    // offsets and not by their lengths.
    for (quint32 i = 0; i < count; ++i) {
        QSNDv1SubHeader sub;
        stream >> sub;
        if (stream.status() != QDataStream::Ok)
            return loadFailure(QStringLiteral("Sound #%1: the sub-header is truncated!").arg(i + 1), i);
        if (sub.next == 0)
            return loadFailure(QStringLiteral("Sound #%1: the next offset is 0!").arg(i + 1), i);
        if (!readSound(buffer, sub, i, samples))
            return false;
        if (job)
            job->incrementValue();
    }
    // Version and header are taken over only when every sound has been read.
    m_version = Version(qFromLittleEndian<quint32>(start + sizeof Signature));
    m_header = header;
    // Bytes behind the last sound are counted, not kept. In a file of 1000 bytes whose last sound
    // ends at 960 this is 40, and toFile then refuses to save.
    m_unread = fileSize - buffer.pos();
    return true;
}

// Appends the sound of one sub-header, keeping its sub-file around the samples, which stay
// a slice of the file's bytes.
bool MSounds::readSound(QBuffer& file, const QSNDv1SubHeader& sub, unsigned number, bool samples)
{
    auto* data = new MSound::Data;
    data->createItem(m_data->cache, QVariant());
    // Appended before the checks, so that the caller's cleanup also deletes a sound whose reading
    // fails.
    m_data->sounds.append(new MSound(this, {sub.group, sub.index}, data));
    const qint64 position = file.pos();
    data->stored.held = true;
    data->stored.next = sub.next;
    data->stored.length = sub.length;
    data->stored.at = position;
    // A sound without bytes leaves the buffer right behind its sub-header, whatever its next
    // offset says.
    if (sub.length == 0)
        return true;
    const QByteArray& bytes = file.data();
    if (sub.next < position || sub.next > bytes.size())
        return loadFailure(QStringLiteral("Sound #%1: the offset %2 lies outside the file "
                                          "(%3 to %4)!")
                               .arg(number + 1).arg(sub.next).arg(position).arg(bytes.size()), number);
    // Moved before the early return, because the next sub-header must be found even when only a
    // listing is wanted.
    file.seek(sub.next);
    if (!samples)
        return true;
    const int at = int(position);
    // The size comes from the next offset, not from the declared length, which may be too small. A
    // sub-file starting at 600 with its next offset at 1000 has 400 bytes.
    const int size = int(sub.next - position);
    const KV::WaveLayout layout = KV::waveLayout(QByteArray::fromRawData(bytes.constData() + at, size));
    // Without a data chunk the whole sub-file is kept as the head. The sound appears empty but is
    // written back unchanged.
    if (layout.dataLength == 0) {
        data->stored.head = bytes.mid(at, size);
        return true;
    }
    const int offset = int(layout.dataOffset);
    const int length = int(layout.dataLength);
    data->info = layout.info;
    data->keepSlice(m_data->cache, bytes, at + offset, length);
    data->stored.samples = position + offset;
    // Head, samples and tail together make up the sub-file exactly. With 400 bytes, samples at 44
    // and a length of 301, the head has 44 bytes and the tail 55.
    data->stored.head = bytes.mid(at, offset);
    data->stored.tail = bytes.mid(at + offset + length, size - offset - length);
    // RIFF pads a chunk of odd length with one byte. In the case of 301 sample bytes and a tail of
    // 55, the chunks after it are the last 54.
    const int pad = (length & 1) && !data->stored.tail.isEmpty() ? 1 : 0;
    data->stored.chunksAfter = data->stored.tail.mid(pad);
    return true;
}

// Saving

bool MSounds::toFile(KV::Archive& archive, const QString& name, unsigned flags, KV::JobStats* job)
{
    // Checked before the target is opened, so a refused save leaves the existing file alone.
    if (m_unread > 0) {
        const QString text = QStringLiteral("\"%1\" can't be saved: its file holds %2 bytes after "
                                            "its last sound that the save would drop!")
                                 .arg(name).arg(m_unread);
        m_messages->add(KV::Message::Error, text, 0, 0);
        if (job)
            job->error(text);
        return false;
    }
    QIODevice* device = m_save.begin(archive, name, &m_data->undo);
    if (!device)
        return false;
    fileSaved(archive, name, flags & CopyFlag);

    // A snapshot of what to write. The extra reference on each item makes a later edit install a
    // new item, so the bytes being saved stay as they are.
    m_pendingSave = std::make_unique<QVector<SoundData>>();
    QVector<SoundData>* records = m_pendingSave.get();
    records->reserve(m_data->sounds.size());
    for (MSound* sound : qAsConst(m_data->sounds)) {
        KV::StreamCache::Item* item = sound->data() ? sound->data()->item() : nullptr;
        if (item)
            item->addRef();
        records->append({sound, item, sound->sampleInformation(), sound->item(),
                         sound->data() ? sound->data()->stored : MSound::Data::Stored()});
    }
    // The worker gets copies of version, header and source, since the members may change
    // meanwhile. The records stay owned by m_pendingSave and must live until one of the completion
    // slots releases them. The archive and job must outlive the save too. Returning true here
    // means only that the save has started.
    if (flags & AsyncFlag) {
        const Version version = m_version;
        const QSNDv1Header header = m_header;
        const QString source = m_source;
        KV::Archive* target = &archive;
        m_save.runAsync([=]() {
            if (toFile(device, *records, version, header, source, job))
                emit asyncSaveFinished(target, device, name, flags);
            else
                emit asyncSaveDiscard(target, device);
        });
        return true;
    }
    // A direct save runs the same completion steps, but calls them itself and returns their
    // result.
    const bool saved = toFile(device, *records, m_version, m_header, m_source, job)
        ? saveFinished(&archive, device, name, flags)
        : (saveDiscard(&archive, device), false);
    // The job is told what the messages were just told.
    if (!saved && job)
        job->error(m_messages->at(unsigned(m_messages->count(KV::Message::Error) - 1), KV::Message::Error).text);
    return saved;
}

QSNDv1Header MSounds::newHeader()
{
    QSNDv1Header header;
    // The size includes the terminating zero.
    memcpy(header.comment, Banner, sizeof Banner);
    return header;
}

bool MSounds::toFile(QIODevice* device, QVector<SoundData>& records, Version version,
                     const QSNDv1Header& fileHeader, const QString& source, KV::JobStats* job)
{
    // Offers the samples of the file last read or written, so unedited sounds needn't come from
    // the cache.
    SoundSource samples(source);
    QDataStream stream(device);
    stream.setByteOrder(QDataStream::LittleEndian);
    stream.writeRawData(Signature, sizeof Signature);
    stream << quint32(version);
    QSNDv1Header header = fileHeader;
    // The count is that of the snapshot, not the one the file was read with.
    header.count = records.size();
    stream << header;
    if (job)
        job->setMaximum(unsigned(records.size()));
    for (SoundData& record : records) {
        if (!writeSound(stream, record, samples)) {
            // Sets the progress to its maximum, so a failed save doesn't leave it standing
            // halfway.
            if (job)
                job->setValue(unsigned(records.size()));
            return false;
        }
        if (job)
            job->incrementValue();
    }
    // Writes may still be buffered, so success also depends on the flush.
    return stream.status() == QDataStream::Ok && KV::flushWritten(device);
}

bool MSounds::writeSound(QDataStream& stream, SoundData& record, SoundSource& source)
{
    MSound::Data::Stored& stored = record.stored;
    KV::SoundSample sample;
    sample.info = record.info;
    // Samples of an unedited sound are first sought in the source file, with the item's size and
    // checksum to identify them. If that yields a null array, the cache item supplies them.
    if (record.item) {
        if (stored.held)
            sample.data = source.samples(stored.samples, record.item->size(), record.item->crc());
        if (sample.data.isNull())
            sample.data = record.item->data();
    }
    QIODevice* device = stream.device();
    QSNDv1SubHeader sub;
    sub.group = record.identifier.group;
    sub.index = record.identifier.number;
    // A made or edited sound gets a new WAV image, followed by the chunks kept from its old
    // sub-file. The length is computed beforehand, because the sub-header precedes the image.
    if (!stored.held) {
        sub.length = KV::wavImageSize(sample.data.size(), stored.chunksAfter.size());
        sub.next = qint32(device->pos() + QSNDv1SubHeader::Size + sub.length);
        stream << sub;
        return KV::soundToWAV(sample, device, stored.chunksAfter);
    }
    // An unedited sound goes back as the file held it. A sub-file without bytes keeps its
    // offset as read, moved by as much as the sounds before it have moved: the engine
    // follows it to the next sub-header.
    const qint64 at = device->pos() + QSNDv1SubHeader::Size;
    const qint64 size = stored.head.size() + sample.data.size() + stored.tail.size();
    // If an empty sub-file began at 700 with a next offset of 900 and now begins at 650, it gets
    // 850. One with 400 bytes at 650 gets 1050. The declared length is written back as read, even
    // where it differs from the bytes.
    sub.next = stored.length == 0 ? qint32(stored.next + (at - stored.at)) : qint32(at + size);
    sub.length = stored.length;
    stream << sub;
    // Notes the new place in the record only. The sound itself learns it in adoptWrittenFile, once
    // the file has been committed.
    stored.samples = sample.data.isEmpty() ? -1 : at + stored.head.size();
    for (const QByteArray& bytes : {stored.head, sample.data, stored.tail})
        if (stream.writeRawData(bytes.constData(), bytes.size()) != bytes.size())
            return false;
    return stream.status() == QDataStream::Ok;
}

void MSounds::releasePendingSave()
{
    for (const SoundData& record : qAsConst(*m_pendingSave))
        if (record.item)
            record.item->release();
    m_pendingSave.reset();
}

bool MSounds::saveFinished(KV::Archive* archive, QIODevice* device, QString path, unsigned flags)
{
    const bool committed = m_save.commit(*archive, device, flags, &m_data->undo);
    // A saved copy doesn't become the source: the sounds keep their places in the file they came
    // from.
    if (committed && !(flags & CopyFlag))
        adoptWrittenFile(*m_pendingSave, sourcePath(*archive, path));
    // Must follow adoptWrittenFile, which still reads the records.
    releasePendingSave();
    if (!committed)
        sayCannotSave(path, QStringLiteral("the new file could not take the old one's place"));
    return committed;
}

QString MSounds::sourcePath(KV::Archive& archive, const QString& name)
{
    // Only an archive on the file system gives a path; for others it stays empty.
    return dynamic_cast<KV::FileSystemArchive*>(&archive) ? archive.absoluteFileName(name)
                                                          : QString();
}

// The saved file holds the unedited samples now: each sound still holding what was written
// takes its new place there; the others (changed while an asynchronous save ran) lose theirs.
void MSounds::adoptWrittenFile(const QVector<SoundData>& records, const QString& path)
{
    m_source = path;
    // A sound may have been deleted during the save, so its recorded pointer is looked up here
    // before it is followed.
    QSet<const MSound*> live;
    for (MSound* sound : qAsConst(m_data->sounds)) {
        live.insert(sound);
        // Old offsets belong to the previous file. They are all dropped first, so a sound added or
        // edited since the snapshot can't keep one.
        if (sound->data())
            sound->data()->stored.samples = -1;
    }
    // The same item means unchanged samples. The record still holds its reference, so the address
    // can't have passed to a new item.
    for (const SoundData& record : records)
        if (live.contains(record.sound) && record.sound->data()
            && record.sound->data()->item() == record.item && record.stored.held)
            record.sound->data()->stored.samples = record.stored.samples;
}

void MSounds::saveDiscard(KV::Archive* archive, QIODevice* device)
{
    releasePendingSave();
    // The reason is read before discard gets the device.
    const QString reason = device->errorString();
    m_save.discard(*archive, device);
    sayCannotSave(m_save.name(), reason);
}

void MSounds::sayCannotSave(const QString& path, const QString& reason)
{
    // The issues list shows the message beside its file: a whole path would push the reason
    // out of sight.
    m_messages->add(KV::Message::Error, QStringLiteral("Can't save \"%1\": %2").arg(QFileInfo(path).fileName(), reason), 0, 0);
}
