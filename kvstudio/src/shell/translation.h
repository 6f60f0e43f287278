#pragma once

#include "kv/core/translator.h"

#include <QObject>

namespace Translation {

// The program's own texts by id (0 to 136): command names, tool tips, menu titles and
// shared messages. Texts are translated in the context "Translation::Unit" each time
// they are asked for, so a language change applies at the next request.
class Unit : public QObject, public KV::Translator
{
    Q_OBJECT

public:
    static Unit* instance();

    // Empty for an id without a text.
    QString trText(unsigned id) const override;
    // Empty for an id without a tool tip.
    QString trToolTip(unsigned id) const override;

private:
    Unit() = default;
};

} // namespace Translation
