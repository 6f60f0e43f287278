/*
 * Lists the template files of one resource folder as a read-only list model and reads a template's
 * text on request. The names stay in memory from one update() to the next, while text() opens the
 * file anew, so changed content shows at once but added or deleted files do not.
 */
#include "sctrlmanager.h"

#include "kv/code/textcodecs.h"
#include "kv/core/interface.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

constexpr QLatin1String suffix("sctrl");

} // namespace

SCtrlManager::SCtrlManager()
    : m_folder(folder())
{
    update();
}

QString SCtrlManager::folder()
{
    const KV::Interface* interface = KV::Interface::instance();
    return interface ? interface->resourcePath() + QStringLiteral("/engines/mugen/sctrls") : QString();
}

void SCtrlManager::update()
{
    // QDir takes an empty path as the working directory, so an empty folder must not reach it.
    const QFileInfoList entries =
        m_folder.isEmpty() ? QFileInfoList()
                           : QDir(m_folder).entryInfoList(QDir::Files | QDir::Readable | QDir::NoSymLinks, QDir::Name);
    // An empty list would give the last row -1, which beginRemoveRows() does not accept.
    if (!m_names.isEmpty()) {
        beginRemoveRows(QModelIndex(), 0, m_names.size() - 1);
        m_names.clear();
        endRemoveRows();
    }
    QStringList found;
    // The match is case-sensitive: "a.b.sctrl" is listed as "a.b", from which filePath() rebuilds
    // the same file name, while "a.SCTRL" is skipped.
    for (const QFileInfo& entry : entries)
        if (entry.suffix() == suffix)
            found << entry.completeBaseName();
    if (found.isEmpty())
        return;
    beginInsertRows(QModelIndex(), 0, found.size() - 1);
    m_names = found;
    endInsertRows();
}

QString SCtrlManager::text(const QModelIndex& index, int codec) const
{
    if (!isRow(index))
        return QString();
    QFile file(filePath(m_names.at(index.row())));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return KV::TextCodecs::stringFromData(file.readAll(), &codec);
}

int SCtrlManager::row(const QString& name) const
{
    return m_names.indexOf(name);
}

QString SCtrlManager::filePath(const QString& name) const
{
    return m_folder + QLatin1Char('/') + name + QLatin1Char('.') + suffix;
}

bool SCtrlManager::isRow(const QModelIndex& index) const
{
    // An index kept from before an update() can point past a shorter list.
    return index.isValid() && index.model() == this && index.row() < m_names.size();
}

int SCtrlManager::rowCount(const QModelIndex&) const
{
    return m_names.size();
}

QVariant SCtrlManager::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !isRow(index))
        return QVariant();
    return m_names.at(index.row());
}
