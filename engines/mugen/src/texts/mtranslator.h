#pragma once

#include "kv/core/translator.h"

#include <QObject>

// The engine plug-in's text table: the captions, tool tips and labels of its editors,
// dialogs and views by id (0 to 317), translated in this class's context. Actions and
// controls keep the table and an id, so that their texts follow a change of language.
class MTranslator : public QObject, public KV::Translator
{
    Q_OBJECT
public:
    // The one instance, made on first use.
    static MTranslator* instance();

    // Empty for an id above 317.
    QString trText(unsigned id) const override;
    // The id's own tool tip, else its text.
    QString trToolTip(unsigned id) const override;

private:
    MTranslator();
    ~MTranslator() override;
};
