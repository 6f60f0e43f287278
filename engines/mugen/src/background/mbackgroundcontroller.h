#pragma once

#include "background/mbg.h"

// A background controller block: "[BGCtrl name]" and its screen forms.
class MBackgroundController : public MBG
{
public:
    // `word` is the block word without its "Ctrl" ending.
    MBackgroundController(const QTextBlock& block, KV::CodeNode* preceding, unsigned id,
                          const QString& name, const QString& word);
};
