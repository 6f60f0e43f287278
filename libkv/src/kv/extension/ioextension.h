#pragma once

#include "kv/extension/extension.h"

namespace KV {

// An extension that reads or writes a file format.
class KV_EXPORT IOExtension : public Extension
{
public:
    ~IOExtension() override;

    // Display name (UTF-8), shown in file filters before the suffix pattern.
    virtual const char* extensionName() const = 0;
};

} // namespace KV
