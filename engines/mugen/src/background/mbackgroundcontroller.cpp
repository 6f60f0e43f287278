#include "mbackgroundcontroller.h"

MBackgroundController::MBackgroundController(const QTextBlock& block, KV::CodeNode* preceding,
                                             unsigned id, const QString& name, const QString& word)
    : MBG(block, preceding, id, "", NameForm, -1, name, word)
{
}
