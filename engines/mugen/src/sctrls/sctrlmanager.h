#pragma once

#include <QAbstractListModel>
#include <QStringList>

// The state-controller templates: one "*.sctrl" file of definition text each, listed by
// name (the file name without its last suffix) in name order. They are read from the
// user's own folder and from the resource folder's "/engines/mugen/sctrls", the user's
// file first: the resource folder is read-only when installed, so every template written
// goes to the user's folder. Whoever creates, edits or deletes a template file calls
// update() afterwards.
class SCtrlManager : public QAbstractListModel
{
    Q_OBJECT
public:
    // Lists the folders at once; missing folders give an empty list.
    SCtrlManager();

    // The user's template folder (it may not exist yet).
    static QString userFolder();
    // The folders searched, the user's first; the resource folder is left out without an
    // interface.
    static QStringList folders();

    // Lists the folders again: every old row is removed, then the names found are inserted.
    void update();
    // The decoded text of the template at the index's row, read starting from codec index
    // `codec` (negative: detected); empty for an invalid index or an unreadable file.
    QString text(const QModelIndex& index, int codec) const;
    // The row listing `name`, -1 when none does.
    int row(const QString& name) const;
    // The file the row was read from; empty for a row not listed.
    QString filePath(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // The name for the display role of a row; nothing otherwise.
    QVariant data(const QModelIndex& index, int role) const override;

private:
    // A valid index of this model's current rows.
    bool isRow(const QModelIndex& index) const;

    QStringList m_names;
    QStringList m_files;
};
