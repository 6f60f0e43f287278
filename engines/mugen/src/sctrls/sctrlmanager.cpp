#include "sctrlmanager.h"

#include "kv/code/textcodecs.h"
#include "kv/core/interface.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

constexpr QLatin1String suffix("sctrl");

QString templatesFolder()
{
    const KV::Interface* interface = KV::Interface::instance();
    return interface ? interface->resourcePath() + QStringLiteral("/engines/mugen/sctrls") : QString();
}

} // namespace

SCtrlManager::SCtrlManager() : m_folder(templatesFolder())
{
    update();
}

void SCtrlManager::update()
{
    const QFileInfoList entries =
        m_folder.isEmpty() ? QFileInfoList()
                           : QDir(m_folder).entryInfoList(QDir::Files | QDir::Readable | QDir::NoSymLinks, QDir::Name);
    if (!m_names.isEmpty()) {
        beginRemoveRows(QModelIndex(), 0, m_names.size() - 1);
        m_names.clear();
        endRemoveRows();
    }
    QStringList names;
    for (const QFileInfo& entry : entries)
        if (entry.suffix() == suffix)
            names.append(entry.completeBaseName());
    if (names.isEmpty())
        return;
    beginInsertRows(QModelIndex(), 0, names.size() - 1);
    m_names = names;
    endInsertRows();
}

QString SCtrlManager::text(const QModelIndex& index, int codec) const
{
    if (!isRow(index))
        return QString();
    QFile file(m_folder + QLatin1Char('/') + m_names.at(index.row()) + QLatin1Char('.') + suffix);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return KV::TextCodecs::stringFromData(file.readAll(), &codec);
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
