#include "mdocslink.h"

MDocsLink::MDocsLink(unsigned start, unsigned end, const char* category, const QString& id,
                     quint32 version)
    : KV::CodeLink(qint32(start), qint32(end)), m_category(category), m_id(id), m_version(version)
{
}

QString MDocsLink::getID(const QString& word)
{
    int length = word.size();
    while (length > 1 && word.at(length - 1).isDigit())
        --length;
    return word.left(length).toLower();
}

bool MDocsLink::open()
{
    return false;
}
