#pragma once

#include "kvglobal.h"

#include <QAbstractItemModel>

namespace KV {

// The core's item-model base.
class KV_EXPORT ItemModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    explicit ItemModel(QObject* parent = nullptr);
    ~ItemModel() override;
};

} // namespace KV
