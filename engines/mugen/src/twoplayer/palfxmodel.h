#pragma once

#include "mugenglobal.h"

#include <QAbstractListModel>
#include <QStringList>

// The palette-effect templates of a folder: the base names of its readable files, shown
// under their translated names.
class PalFXModel : public QAbstractListModel
{
    Q_OBJECT
public:
    PalFXModel(QObject* parent, const QString& folder);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // The file base name of row `row`; empty outside the list.
    QString name(int row) const;

private:
    QStringList m_names;
};
