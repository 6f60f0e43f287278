/*
 * Keeps snapshots of the system clipboard as rows of a list model. Appending reads the clipboard
 * into m_items, copying puts a stored value back, and the begin and end calls around each change
 * keep attached views in step with the rows.
 */
#include "eclipboardmanager.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMimeData>

void EClipboardManager::append(const QString& name)
{
    beginInsertRows(QModelIndex(), m_items.size(), m_items.size());
    const QMimeData* contents = QApplication::clipboard()->mimeData();
    QVariant value;
    // Text wins when the clipboard offers both text and an image. Without any contents the row is
    // still added, with an invalid value.
    if (contents && contents->hasText())
        value = contents->text();
    else if (contents)
        value = contents->imageData();
    m_items.append({name, value});
    endInsertRows();
}

void EClipboardManager::copy(unsigned index)
{
    // The index is unsigned, so a row of -1 turns into a huge number and is refused here too.
    if (index >= unsigned(m_items.size()))
        return;
    const QVariant& value = m_items.at(int(index)).value;
    // The stored type decides: whatever is not a string goes back as an image.
    if (value.type() == QVariant::String)
        QApplication::clipboard()->setText(value.toString());
    else
        QApplication::clipboard()->setImage(value.value<QImage>());
}

void EClipboardManager::remove(unsigned index)
{
    if (index >= unsigned(m_items.size()))
        return;
    beginRemoveRows(QModelIndex(), int(index), int(index));
    m_items.removeAt(int(index));
    endRemoveRows();
}

int EClipboardManager::rowCount(const QModelIndex& parent) const
{
    // A flat list: only the invisible root has rows.
    return parent.isValid() ? 0 : m_items.size();
}

QVariant EClipboardManager::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_items.size())
        return QVariant();
    return m_items.at(index.row()).name;
}
