#include "mbg.h"

MBG::MBG(const QTextBlock& block, KV::CodeNode* preceding, quint32 key, const char* langPrefix,
         quint32 headerForm, int number, const QString& name, const QString& headerWord)
    : MGroup(block, preceding, key, langPrefix, headerForm, number, name), m_headerWord(headerWord)
{
}

MBG::~MBG() = default;

QString MBG::newHeader(const QString& word, const QString& name)
{
    return headerText(word, NameForm, -1, name);
}

void MBG::valueChanged(const QVariant& value)
{
    const QVariantList list = value.toList();
    if (list.size() < 2) {
        MGroup::valueChanged(value);
        return;
    }
    m_headerWord = list.first().toString();
    MGroup::valueChanged(list.last());
}
