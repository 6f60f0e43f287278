#pragma once

#include "kv/kvglobal.h"

#include <QObject>
#include <QVariant>

namespace KV {

// One watchable value of a debuggee. Owned by its debugger and destroyed whenever the data
// it mirrors goes away (holders watch destroyed()); name() finds the same value again
// through BasicDebugger::variable().
class KV_EXPORT Variable : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QString name() const = 0;
    virtual QVariant value() const = 0;
    // Writes into the debuggee; false when refused.
    virtual bool setValue(const QVariant& value) = 0;

signals:
    // The debuggee changed the value.
    void valueChanged();
};

} // namespace KV
