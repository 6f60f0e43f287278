#include "mbackgroundcontrollerdef.h"

MBackgroundControllerDef::MBackgroundControllerDef(const QTextBlock& block, KV::CodeNode* preceding,
                                                   unsigned id, const QString& name,
                                                   const QString& word)
    : MBGDef(block, preceding, id, "", NameForm, -1, name, word)
{
}
