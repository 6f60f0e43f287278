#pragma once

#include "kv/models/propertyitem.h"

#include <QByteArray>

namespace KV {

class SampleInfo;
class Sounds;

// One entry of a sound list.
class KV_EXPORT Sound : public PropertyItem
{
public:
    // "Identifier"; implementations extend the list.
    QStringList propertyNames() const override;

    // The sample bytes.
    virtual QByteArray sampleData() const = 0;
    virtual SampleInfo sampleInformation() const = 0;
    virtual void setSampleData(const SampleInfo& info, const QByteArray& data) = 0;
    virtual Sounds* parent() const = 0;
    virtual unsigned index() const = 0;
    virtual Sound* duplicate() const = 0;
    virtual bool isEmpty() const = 0;
    virtual bool isEqualTo(const Sound* other) const = 0;
};

} // namespace KV
