#pragma once

#include "kv/kvglobal.h"
#include "kv/core/object.h"

#include <QDialog>
#include <QItemSelectionModel>
#include <QModelIndexList>

class QAbstractItemModel;
class QListView;

namespace KV {

// A dialog that lets the user pick items of a model (animations, sprites, sounds, ...).
// Holders release() it, which deletes it.
class KV_EXPORT ItemsDialog : public QDialog, public Object
{
    Q_OBJECT
public:
    // Shows `model` with row `currentRow` selected when it is 0 or more; the window icon is
    // the global interface's icon named `iconName` (none without an interface).
    ItemsDialog(QWidget* parent, const char* iconName, const QString& title,
                QAbstractItemModel* model, int currentRow);
    ~ItemsDialog() override;

    // The selected rows, one index of column 0 per row.
    virtual QModelIndexList selected() const;
    void release() override;

private:
    void clearSelection();
    void invertSelection();
    void selectAll();

    QListView* m_list;
};

} // namespace KV
