#pragma once

#include "mugenglobal.h"

#include "kv/code/codelink.h"

#include <QtGlobal>
#include <QString>
#include <QStringList>

// A link from a keyword of a definition file to its documentation page.
class MDocsLink : public KV::CodeLink
{
public:
    // Shows a page's HTML text; true when it is shown.
    using PageViewer = bool (*)(const QString& html);

    // `category` is a fixed text: "trigger" for triggers, "sctrl" for controller types.
    MDocsLink(unsigned start, unsigned end, const char* category, const QString& id, quint32 version);

    // The documentation id of a keyword: lower case, without trailing digits (at least one
    // character is kept).
    static QString getID(const QString& word);
    // Who shows the pages; without one nothing opens.
    static void setPageViewer(PageViewer viewer);

    // The page files tried, in order: the folder of the version's engine line, then the
    // common folder, then (for any line but the DOS beta) the common "-DOS" page.
    QStringList pagePaths() const;
    // Shows the first page that can be read; false when none can.
    bool open() override;

    const char* category() const { return m_category; }
    const QString& id() const { return m_id; }
    quint32 version() const { return m_version; }

private:
    const char* m_category;
    QString m_id;
    quint32 m_version;
};
