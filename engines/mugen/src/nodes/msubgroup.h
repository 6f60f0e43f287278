#pragma once

#include "nodes/mgroup.h"

// A numbered or named block that belongs to the definition above it of its own family
// (a state controller under its state definition, a scene under the scene definition).
class MSubGroup : public MGroup
{
public:
    MSubGroup(const QTextBlock& block, KV::CodeNode* preceding, quint32 key, quint32 headerForm,
              int number, const QString& name);
};
