#pragma once

#include "nodes/msingletongroup.h"

// A "[Command]" block of a command file.
class MCommand : public MSingletonGroup
{
public:
    MCommand(const QTextBlock& block, KV::CodeNode* preceding);
};
