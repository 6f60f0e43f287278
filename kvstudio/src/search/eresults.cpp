/*
 * Serves the search results as a two-level tree model: files at the top, their matches below.
 * Nodes are not allocated; an index's internal id tells the level and, for a match, the file, and
 * entryAt() turns it back into an entry for data() and setData(). The ticks are stored per match,
 * and a file's tick is derived from them. Since ids encode positions in the entry list, removing
 * files goes through a model reset, whereas adding one at the end leaves existing ids valid.
 */
#include "eresults.h"

namespace {

// A file row's internal id is 0; a match row's is its file's position + 1, so that any
// number of files and matches is addressed.
constexpr quintptr fileRowId = 0;

QString matchText(const KV::ProjectFile::SearchResult& match)
{
    const QString& line = match.text;
    // Both ends are clamped to the text, so a match reaching past it is cut: with 10 characters,
    // start 8 and length 5 highlight 8 to 10.
    const int start = qBound(0, int(match.start), line.length());
    const int end = qBound(start, start + int(match.length), line.length());
    QString html = line.left(start).toHtmlEscaped()
                   + QStringLiteral("<b style=\"color: black; background: #FFFF80;\">")
                   + line.mid(start, end - start).toHtmlEscaped() + QStringLiteral("</b>")
                   + line.mid(end).toHtmlEscaped();
    // Done after the escaping, which would otherwise turn these tags into visible text.
    html.replace(QLatin1Char('\n'), QStringLiteral("</p><p>"));
    // Match lines count from 0 and are shown from 1. The text is filled in last, so a "%1" inside
    // it is not taken for a placeholder.
    return QStringLiteral("<table><tr><td width=\"60\"><b>%1</b></td><td><p>%2</p></td></tr></table>")
        .arg(match.line + 1)
        .arg(html);
}

} // namespace

void EResults::addFile(const QString& name, KV::ProjectFile* file, QList<KV::ProjectFile::SearchResult> matches)
{
    const int row = m_entries.size();
    beginInsertRows(QModelIndex(), row, row);
    m_entries.append(EFileResults(name, file, std::move(matches)));
    endInsertRows();
}

void EResults::clear()
{
    if (m_entries.isEmpty())
        return;
    beginResetModel();
    m_entries.clear();
    endResetModel();
}

void EResults::keep(const QList<int>& positions)
{
    // Dropping a file shifts the ones after it, which makes the ids of their match rows wrong; the
    // reset makes views discard every index. Each position must be a valid one.
    beginResetModel();
    QList<EFileResults> kept;
    for (int position : positions)
        kept << m_entries.at(position);
    m_entries = kept;
    endResetModel();
}

const EFileResults* EResults::entryAt(const QModelIndex& index, int* match) const
{
    // Indexes of another model are refused, as their internal ids would mean something else here.
    if (!index.isValid() || index.model() != this)
        return nullptr;
    const bool fileRow = index.internalId() == fileRowId;
    const int file = fileRow ? index.row() : int(index.internalId() - 1);
    if (file < 0 || file >= m_entries.size())
        return nullptr;
    const EFileResults& entry = m_entries.at(file);
    if (!fileRow && index.row() >= entry.results.size())
        return nullptr;
    if (match)
        *match = fileRow ? -1 : index.row();
    return &entry;
}

QModelIndex EResults::index(int row, int column, const QModelIndex& parent) const
{
    if (column != 0 || row < 0)
        return QModelIndex();
    if (!parent.isValid())
        return row < m_entries.size() ? createIndex(row, 0, fileRowId) : QModelIndex();
    // A match row has no children, so only a file row is accepted as parent.
    if (parent.internalId() != fileRowId || parent.row() >= m_entries.size()
        || row >= m_entries.at(parent.row()).results.size())
        return QModelIndex();
    // The third match of the file at row 3 gets row 2 and id 4; parent() subtracts 1 and returns
    // file row 3.
    return createIndex(row, 0, quintptr(parent.row()) + 1);
}

QModelIndex EResults::parent(const QModelIndex& index) const
{
    if (!index.isValid() || index.internalId() == fileRowId)
        return QModelIndex();
    return createIndex(int(index.internalId() - 1), 0, fileRowId);
}

int EResults::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return m_entries.size();
    if (parent.column() > 0 || parent.internalId() != fileRowId || parent.row() >= m_entries.size())
        return 0;
    return m_entries.at(parent.row()).results.size();
}

int EResults::columnCount(const QModelIndex&) const
{
    return 1;
}

Qt::ItemFlags EResults::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (m_checkable)
        result |= Qt::ItemIsUserCheckable;
    return result;
}

QVariant EResults::data(const QModelIndex& index, int role) const
{
    int match = -1;
    const EFileResults* entry = entryAt(index, &match);
    if (!entry)
        return QVariant();
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
        if (match >= 0)
            return matchText(entry->results.at(match));
        return QStringLiteral("<b>%1 (%2)</b>").arg(entry->name.toHtmlEscaped()).arg(entry->results.size());
    }
    if (role == Qt::CheckStateRole && m_checkable) {
        // A file row is ticked only while none of its matches is unticked; a partly ticked file
        // shows as unticked.
        const bool on = match >= 0 ? entry->checked.at(match) : !entry->checked.contains(false);
        return on ? Qt::Checked : Qt::Unchecked;
    }
    return QVariant();
}

bool EResults::setData(const QModelIndex& index, const QVariant& value, int role)
{
    int match = -1;
    if (role != Qt::CheckStateRole || !entryAt(index, &match))
        return false;
    const bool on = value.toInt() == Qt::Checked;
    const int file = match >= 0 ? int(index.internalId() - 1) : index.row();
    // entryAt() has checked the index but returns a const entry, so the file's position is worked
    // out again for write access.
    EFileResults& entry = m_entries[file];
    if (match >= 0) {
        entry.checked[match] = on;
        emit dataChanged(index, index);
        // The file's tick follows from its matches, so its row must be redrawn too.
        emit dataChanged(createIndex(file, 0, fileRowId), createIndex(file, 0, fileRowId));
        return true;
    }
    for (bool& flag : entry.checked)
        flag = on;
    emit dataChanged(index, index);
    // Without matches the last row would be -1, which gives an invalid index.
    if (!entry.results.isEmpty())
        emit dataChanged(this->index(0, 0, index), this->index(entry.results.size() - 1, 0, index));
    return true;
}

int matchCount(const QList<EFileResults>& entries)
{
    int count = 0;
    for (const EFileResults& entry : entries)
        count += entry.results.size();
    return count;
}
