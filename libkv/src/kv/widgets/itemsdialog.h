#pragma once

#include "kv/kvglobal.h"
#include "kv/core/object.h"

#include <QDialog>
#include <QModelIndexList>

namespace KV {

// A dialog that lets the user pick items of a model (animations, sprites, sounds, ...).
// Holders release() it, which deletes it.
class KV_EXPORT ItemsDialog : public QDialog, public Object
{
    Q_OBJECT
public:
    ItemsDialog(QWidget* parent, const QString& title);
    ~ItemsDialog() override;

    // The chosen rows, one index of column 0 per row.
    virtual QModelIndexList selected() const = 0;
};

} // namespace KV
