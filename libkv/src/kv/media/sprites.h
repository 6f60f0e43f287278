#pragma once

#include "kv/models/organizableobject.h"
#include "kv/project/searchableprojectfile.h"
#include "kv/media/sharemode.h"

class QImage;

namespace KV {

class Palettes;
class Sprite;

// A list of sprites with its palettes: the sprite archive as the core's editors and
// scripts see it. Identifiers are SubItems or their text form.
class KV_EXPORT Sprites : public OrganizableObject, public SearchableProjectFile
{
    Q_OBJECT
public:
    using OrganizableObject::OrganizableObject;

    // Both bases declare these; one implementation serves both.
    void beginChange() override = 0;
    void endChange() override = 0;

    // Index of the selected sprite.
    int selected() const override = 0;
    virtual void setSelected(unsigned index) = 0;
    virtual Palettes* palettes() const = 0;
    virtual Sprite* at(unsigned index) const = 0;
    // A new sprite at `index`.
    virtual Sprite* insert(unsigned index, const QVariant& id, const QImage& image, ShareMode share) = 0;
    // insert() at the end.
    virtual Sprite* add(const QVariant& id, const QImage& image, ShareMode share);
    // Index of the first sprite at or after `from` with that identifier; -1 when none.
    virtual int find(unsigned from, const QVariant& id) const = 0;
    virtual void clear() = 0;
    virtual void refreshTextures() = 0;
    // The list itself.
    QAbstractItemModel* model() override;
    // at(index).
    PropertyItem* itemAt(int index) const override;
};

} // namespace KV
