#pragma once

#include "background/mbg.h"

// A background element block: "[BG name]" and its screen forms.
class MBackground : public MBG
{
public:
    // `newStyle` when the document is written for engine version 1.0 or later.
    MBackground(const QTextBlock& block, KV::CodeNode* preceding, unsigned id, const QString& name,
                const QString& word, bool newStyle);

    bool isNewStyle() const { return m_newStyle; }

private:
    bool m_newStyle;
};
