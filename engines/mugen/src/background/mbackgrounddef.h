#pragma once

#include "background/mbgdef.h"

// A background definition block: "[BGDef]" and its screen forms.
class MBackgroundDef : public MBGDef
{
public:
    // `prefix` points to the two-character language prefix; `word` is the block word
    // without its "Def" ending.
    MBackgroundDef(const QTextBlock& block, KV::CodeNode* preceding, unsigned id, const char* prefix,
                   const QString& word);
};
