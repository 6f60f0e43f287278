#pragma once

#include "kv/models/organizableobject.h"
#include "kv/project/searchableprojectfile.h"

namespace KV {

class Sound;
class SoundSample;

// A list of sounds: the sound archive as the core's editors and scripts see it.
// Identifiers are SubItems or their text form.
class KV_EXPORT Sounds : public OrganizableObject, public SearchableProjectFile
{
    Q_OBJECT
public:
    using OrganizableObject::OrganizableObject;

    // Both bases declare these; one implementation serves both.
    void beginChange() override = 0;
    void endChange() override = 0;

    // Index of the selected sound.
    int selected() const override = 0;
    virtual void setSelected(unsigned index) = 0;
    virtual Sound* at(unsigned index) const = 0;
    // A new sound at `index`.
    virtual Sound* insert(unsigned index, const QVariant& id, const SoundSample& sample) = 0;
    // insert() at the end.
    virtual Sound* add(const QVariant& id, const SoundSample& sample);
    // Index of the first sound at or after `from` with that identifier; -1 when none.
    virtual int find(unsigned from, const QVariant& id) const = 0;
    virtual void clear() = 0;
    // The list itself.
    QAbstractItemModel* model() override;
    // at(index).
    PropertyItem* itemAt(int index) const override;
};

} // namespace KV
