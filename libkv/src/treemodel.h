#pragma once

#include "itemmodel.h"

#include <QList>

namespace KV {

// The core's item model for trees. It keeps, for the tree view that shows it, the state
// the view saves before rows change and restores afterwards.
class KV_EXPORT TreeModel : public ItemModel
{
    Q_OBJECT
public:
    explicit TreeModel(QObject* parent = nullptr);
    ~TreeModel() override;

protected:
    // The internal ids of the expanded items' model indexes.
    QList<quintptr> m_expandedIds;
    QList<int> m_columnWidths;
    int m_scrollValue = 0;
};

} // namespace KV
