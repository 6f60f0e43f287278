#pragma once

#include "mugenglobal.h"

#include "project/mproject.h"

#include <QAbstractTableModel>

// The commands offered for a published move list: name and key sequence per row, with a
// check box for the ones to include. Holds its own copy; the command file is not touched.
class CommandsList : public QAbstractTableModel
{
    Q_OBJECT
public:
    CommandsList(QObject* parent, QVector<MProject::CommandInfo> commands);

    const QVector<MProject::CommandInfo>& commands() const { return m_commands; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // The check box of any column, and the name; the key sequence is not renamed.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    bool holds(const QModelIndex& index) const;

    QVector<MProject::CommandInfo> m_commands;
};
