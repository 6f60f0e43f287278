#pragma once

#include <QAbstractListModel>
#include <QStringList>

// The state-controller templates: one "*.sctrl" file of definition text each in the
// resource folder's "/engines/mugen/sctrls", listed by name (the file name without its last
// suffix) in name order. Whoever creates, edits or deletes a template file calls update()
// afterwards.
class SCtrlManager : public QAbstractListModel
{
    Q_OBJECT
public:
    // Lists the folder at once; a missing folder gives an empty list.
    SCtrlManager();

    // The templates folder; empty without an interface.
    static QString folder();

    // Lists the folder again: every old row is removed, then the names found are inserted.
    void update();
    // The decoded text of the template at the index's row, read starting from codec index
    // `codec` (negative: detected); empty for an invalid index or an unreadable file.
    QString text(const QModelIndex& index, int codec) const;
    // The row listing `name`, -1 when none does.
    int row(const QString& name) const;
    // The file of the template named `name`.
    QString filePath(const QString& name) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // The name for the display role of a row; nothing otherwise.
    QVariant data(const QModelIndex& index, int role) const override;

private:
    // A valid index of this model's current rows.
    bool isRow(const QModelIndex& index) const;

    const QString m_folder;
    QStringList m_names;
};
