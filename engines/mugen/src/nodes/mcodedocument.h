#pragma once

#include "mugenglobal.h"

#include "kv/code/codedocument.h"

class MSingletonGroup;
class MValue;

// The engine's code document.
class MCodeDocument : public KV::CodeDocument
{
    Q_OBJECT
public:
    enum ChangeReason {
        ValueRemoved = 0,
        ValueAdded = 1,
        ValueChanged = 2,
    };

    using KV::CodeDocument::CodeDocument;

    // A parameter line of a single-instance block was added, removed or changed.
    virtual void notifyChange(ChangeReason reason, const MSingletonGroup* group,
                              const MValue* value) = 0;
};
