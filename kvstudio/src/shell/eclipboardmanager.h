#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QVariant>

// The named clipboard items of the clipboard window, in the order they were added; they
// live in memory only.
class EClipboardManager : public QAbstractListModel
{
    Q_OBJECT

public:
    // The editor command the clipboard window asks the main window for.
    enum Action { Cut = 0, Copy = 1, Paste = 2 };
    Q_ENUM(Action)

    struct Data
    {
        QString name;
        // The clipboard's text when it held text, otherwise its image data.
        QVariant value;
    };

    using QAbstractListModel::QAbstractListModel;

    // Adds the system clipboard's current contents under `name`.
    void append(const QString& name);
    // Puts the item back on the system clipboard; nothing for a row out of range.
    void copy(unsigned index);
    void remove(unsigned index);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<Data> m_items;
};

Q_DECLARE_METATYPE(EClipboardManager::Action)
