#pragma once

#include "background/mbgdef.h"

// A background-controller definition block: "[BGCtrlDef name]" and its screen forms.
class MBackgroundControllerDef : public MBGDef
{
public:
    // `word` is the block word without its "CtrlDef" ending.
    MBackgroundControllerDef(const QTextBlock& block, KV::CodeNode* preceding, unsigned id,
                             const QString& name, const QString& word);
};
