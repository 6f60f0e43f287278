/*
 * Turns a keyword's category, id and engine version into a list of candidate HTML files and shows
 * the first one that opens. All links share one viewer, which has to be set before any page can
 * appear. The paths are built anew on each call, so the language folder is chosen at that moment.
 */
#include "mdocslink.h"

#include "kv/core/interface.h"

#include <QDir>
#include <QFile>

#include <iterator>

namespace {

// The page folders by engine line, the top byte of the version code.
const char* const s_docsFolder[] = {"dos", "win", "1.0", "1.1", "vel"};

MDocsLink::PageViewer s_viewer = nullptr;

QString defaultLanguage()
{
    return QStringLiteral("en-us");
}

// The configured language when the pages have a folder for it, else "en-us".
QString languageFolder(const KV::Interface& interface, const QString& docs)
{
    const QString language = interface.option(QStringLiteral("language"), defaultLanguage()).toString();
    return !language.isEmpty() && QDir(docs + language).exists() ? language : defaultLanguage();
}

} // namespace

// Keeps the category pointer without copying the text, so it must outlive the link, as a string
// literal does.
MDocsLink::MDocsLink(unsigned start, unsigned end, const char* category, const QString& id,
                     quint32 version)
    : KV::CodeLink(qint32(start), qint32(end)), m_category(category), m_id(id), m_version(version)
{
}

QString MDocsLink::getID(const QString& word)
{
    int length = word.size();
    // "pal3" becomes "pal", while "7" stays "7"; an empty word stays empty.
    while (length > 1 && word.at(length - 1).isDigit())
        --length;
    return word.left(length).toLower();
}

void MDocsLink::setPageViewer(PageViewer viewer)
{
    s_viewer = viewer;
}

QStringList MDocsLink::pagePaths() const
{
    const KV::Interface* interface = KV::Interface::instance();
    const QString docs =
        (interface ? interface->resourcePath() : QString()) + QStringLiteral("/engines/mugen/docs/");
    const QString base = docs + (interface ? languageFolder(*interface, docs) : defaultLanguage());
    const QString page = QLatin1Char('/') + QLatin1String(m_category) + QLatin1Char('.') + m_id;
    const QString common = base + QStringLiteral("/common") + page;
    QStringList paths;
    // 0x03000000 gives 3, the folder "1.1"; a top byte above 4 has no folder and leaves only the
    // common pages.
    const quint32 line = m_version >> 24;
    if (line < std::size(s_docsFolder))
        paths << base + QLatin1Char('/') + QLatin1String(s_docsFolder[line]) + page + QStringLiteral(".html");
    paths << common + QStringLiteral(".html");
    if (m_version > 0x00FFFFFF)
        paths << common + QStringLiteral("-DOS.html");
    return paths;
}

bool MDocsLink::open()
{
    // The first file that opens decides the result: when the viewer is missing or returns false,
    // the later paths are not tried.
    for (const QString& path : pagePaths()) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            return s_viewer && s_viewer(QString::fromUtf8(file.readAll()));
    }
    return false;
}
