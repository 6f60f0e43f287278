#include "mbackgrounddef.h"

MBackgroundDef::MBackgroundDef(const QTextBlock& block, KV::CodeNode* preceding, unsigned id,
                               const char* prefix, const QString& word)
    : MBGDef(block, preceding, id, prefix, KeywordOnly, -1, QString(), word)
{
}
