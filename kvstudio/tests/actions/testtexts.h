#pragma once

#include "kv/core/translator.h"

// A text table whose texts name their ids: "text 5", tool tip "tip 5".
class TestTexts : public KV::Translator
{
public:
    QString trText(unsigned id) const override { return QStringLiteral("text %1").arg(id); }
    QString trToolTip(unsigned id) const override { return QStringLiteral("tip %1").arg(id); }
};
