#pragma once

#include "kv/project/projectfile.h"

namespace KV {

class PropertyItem;

// A list-like project file (sprites, sounds) searched and replaced item by item through
// each item's "Identifier" property.
class KV_EXPORT SearchableProjectFile : public ProjectFile
{
public:
    // Search flags.
    enum SearchFlag : unsigned {
        Backward = 1,
        WrapAround = 2,
        FromEdge = 4,   // start at the first item (the last when backward)
        FindAll = 8,
    };

    QList<SearchResult> search(const RegExp& pattern, unsigned flags) const override;
    // Several results are replaced as one change.
    void replace(const QList<SearchResult>& results, const QString& with) override;

    virtual unsigned count() const = 0;
    virtual int selected() const = 0;
    // Null when index is out of range.
    virtual PropertyItem* itemAt(int index) const = 0;

private:
    bool searchItem(const RegExp& pattern, int index, QList<SearchResult>& results) const;
};

} // namespace KV
