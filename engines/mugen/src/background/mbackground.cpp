#include "mbackground.h"

MBackground::MBackground(const QTextBlock& block, KV::CodeNode* preceding, unsigned id,
                         const QString& name, const QString& word, bool newStyle)
    : MBG(block, preceding, id, "", NameForm, -1, name, word), m_newStyle(newStyle)
{
}
