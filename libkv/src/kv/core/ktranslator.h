#pragma once

#include "kv/kvglobal.h"
#include "kv/core/translator.h"

#include <QObject>

// The core library's text table: the user-interface texts of its editors, workspaces and
// text codecs by id (0 to 294), translated in this class's context.
class KV_EXPORT KTranslator : public QObject, public KV::Translator
{
    Q_OBJECT
public:
    // The one instance, made on first use.
    static KTranslator* instance();

    // Empty for an id above 294.
    QString trText(unsigned id) const override;
    // The id's own tool tip, else its text.
    QString trToolTip(unsigned id) const override;

private:
    KTranslator();
    ~KTranslator() override;
};
