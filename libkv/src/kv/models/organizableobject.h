#pragma once

#include "kv/models/organizablelistmodel.h"

namespace KV {

// A reorderable list with change batches, removal and an automatic order: the list
// behind the organizer (sprites, palettes, sounds, animations, ...).
// Clients call beginChange(), any number of move() and remove(), then endChange().
class KV_EXPORT OrganizableObject : public OrganizableListModel
{
    Q_OBJECT
public:
    using OrganizableListModel::OrganizableListModel;

    // Opens a batch of moves and removals that form one change.
    virtual void beginChange() = 0;
    // Closes the batch opened by beginChange().
    virtual void endChange() = 0;
    // Removes item `index`; out of range does nothing.
    virtual void remove(unsigned int index) = 0;
    // Negative when item `left` stands before item `right` in the automatic order.
    virtual int compare(unsigned int left, unsigned int right) const = 0;

signals:
    // The data behind the list changed.
    void modified();
    // The items changed; `count` is true when items were added or removed.
    void changed(bool count);
};

} // namespace KV
