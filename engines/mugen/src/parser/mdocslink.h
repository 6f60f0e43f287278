#pragma once

#include "mugenglobal.h"

#include "kv/code/codelink.h"

#include <QtGlobal>
#include <QString>

// A link from a keyword of a definition file to its documentation page.
class MDocsLink : public KV::CodeLink
{
public:
    // `category` is a fixed text: "trigger" for triggers, "sctrl" for controller types.
    MDocsLink(unsigned start, unsigned end, const char* category, const QString& id, quint32 version);

    // The documentation id of a keyword: lower case, without trailing digits (at least one
    // character is kept).
    static QString getID(const QString& word);

    // The documentation viewer is not part of the plug-in yet: nothing opens.
    bool open() override;

    const char* category() const { return m_category; }
    const QString& id() const { return m_id; }
    quint32 version() const { return m_version; }

private:
    const char* m_category;
    QString m_id;
    quint32 m_version;
};
