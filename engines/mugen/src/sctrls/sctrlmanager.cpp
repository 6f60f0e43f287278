#include "sctrlmanager.h"

#include "kv/code/textcodecs.h"
#include "kv/core/interface.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QStandardPaths>

namespace {

constexpr QLatin1String suffix("sctrl");

} // namespace

SCtrlManager::SCtrlManager()
{
    update();
}

QString SCtrlManager::userFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/engines/mugen/sctrls");
}

QStringList SCtrlManager::folders()
{
    QStringList list{userFolder()};
    if (const KV::Interface* interface = KV::Interface::instance())
        list << interface->resourcePath() + QStringLiteral("/engines/mugen/sctrls");
    return list;
}

void SCtrlManager::update()
{
    // Name order; a name the user's folder has hides the shipped one.
    QMap<QString, QString> found;
    for (const QString& folder : folders()) {
        const QFileInfoList entries =
            QDir(folder).entryInfoList(QDir::Files | QDir::Readable | QDir::NoSymLinks, QDir::Name);
        for (const QFileInfo& entry : entries)
            if (entry.suffix() == suffix && !found.contains(entry.completeBaseName()))
                found.insert(entry.completeBaseName(), entry.filePath());
    }
    if (!m_names.isEmpty()) {
        beginRemoveRows(QModelIndex(), 0, m_names.size() - 1);
        m_names.clear();
        m_files.clear();
        endRemoveRows();
    }
    if (found.isEmpty())
        return;
    beginInsertRows(QModelIndex(), 0, found.size() - 1);
    m_names = found.keys();
    m_files = found.values();
    endInsertRows();
}

QString SCtrlManager::text(const QModelIndex& index, int codec) const
{
    if (!isRow(index))
        return QString();
    QFile file(m_files.at(index.row()));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return KV::TextCodecs::stringFromData(file.readAll(), &codec);
}

int SCtrlManager::row(const QString& name) const
{
    return m_names.indexOf(name);
}

QString SCtrlManager::filePath(int row) const
{
    return row >= 0 && row < m_files.size() ? m_files.at(row) : QString();
}

bool SCtrlManager::isRow(const QModelIndex& index) const
{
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
