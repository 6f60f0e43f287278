#pragma once

#include "kv/kvglobal.h"

#include <QAbstractListModel>
#include <QList>
#include <QMap>
#include <QString>

namespace KV {

// The external engine programs that the user configured for one engine, in display order:
// a name, an executable, command-line parameters and an icon each.
class KV_EXPORT EngineInstances : public QAbstractListModel
{
public:
    // One configured engine program.
    struct Info
    {
        QString name;
        QString executable;
        // The command line (a parameter template or the user's own).
        QString parameters;
        // Path of an icon file; empty uses the engine's own icon.
        QString icon;
    };

    // `name` is the engine's folder name; the settings file lives in the interface's
    // settings folder (none without a global interface).
    explicit EngineInstances(const QString& name);

    // Display name -> command-line template of a run configuration; "%0" stands for the
    // project being run.
    virtual QMap<QString, QString> parameterTemplates() const = 0;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // Display: the name; decoration: the instance's icon, else the engine's "/icon.png".
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    void add(const QString& name, const QString& executable, const QString& parameters, const QString& icon);
    // Replaces the fields of `row`; a row outside the list is ignored.
    void edit(unsigned row, const QString& name, const QString& executable, const QString& parameters,
              const QString& icon);
    // A row outside the list is ignored.
    void remove(unsigned row);
    // Moves the row at `from` to position `to`; rows outside the list are ignored.
    void move(unsigned from, unsigned to);
    void clear();

    const QList<Info>& instances() const { return m_instances; }
    // "/engines/" followed by the engine's name.
    const QString& enginePath() const { return m_enginePath; }
    // The engine's settings file; empty when there was no global interface.
    const QString& configFile() const { return m_configFile; }

    // The engine's folder in the resource folder (the current folder stands in for the
    // resource folder without a global interface).
    QString resourcePath() const;
    // The application path followed by enginePath(), with the same fallback.
    QString path() const;

protected:
    // Replaces the whole list (rows removed, then inserted).
    void setInstances(const QList<Info>& instances);

private:
    QString m_enginePath;
    QString m_configFile;
    QList<Info> m_instances;
};

} // namespace KV
