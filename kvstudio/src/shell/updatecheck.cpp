/*
 * Fetches the release site's XML document, picks the entry for this platform and compares its
 * version with the program's own. The constructor sends the request, read() turns the reply into
 * an Answer, and finished() carries it out. tellUser() wraps this for the interface: it builds
 * site and platform from the application, shows the answer through tell() and disposes of the
 * check. Whatever goes wrong on the way, from the network to an unusable page address, ends as the
 * default Answer, which is Failed.
 */
#include "updatecheck.h"

#include "shell/names.h"

#include "kv/core/interface.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringList>
#include <QXmlStreamReader>

namespace {

// The version the releases are compared with.
constexpr unsigned ownVersion[4] = {3, 7, 4, 0};

// Compares number by number from the left, and the first difference decides. "3.10" is newer
// because 10 exceeds 7, although it sorts lower as text; "3.7.4" equals the own version and is not
// newer. Parts after the fourth are ignored.
bool isNewer(const QString& version)
{
    const QStringList parts = version.split(QLatin1Char('.'));
    for (int i = 0; i < 4; ++i) {
        // A missing part or one that is no number counts as 0.
        const unsigned part = i < parts.size() ? parts.at(i).toUInt() : 0u;
        if (part != ownVersion[i])
            return part > ownVersion[i];
    }
    return false;
}

// The window's texts, which translations know in its context.
QString text(const char* source)
{
    return QCoreApplication::translate("EInterface", source);
}

// The platform the releases are listed for; a portable installation has its presets in
// the resource folder.
QString platformOf(const QString& resourceFolder)
{
    // The result must equal a "type" attribute of the document exactly, so these strings are part
    // of its format.
    QString platform = QStringLiteral("macos");
    if (QDir(resourceFolder + QStringLiteral("/presets")).exists())
        platform += QStringLiteral("_portable");
    return platform;
}

void tell(const UpdateCheck::Answer& answer, bool silent)
{
    switch (answer.result) {
    case UpdateCheck::Newer:
        // This case does not look at `silent`, so a newer release is offered even in a silent
        // check.
        if (KV::Interface::askUser(KV::Interface::Question, text("Update"),
                                   text("Update available! Do you want to download it now?\nNote: You must manually "
                                        "uninstall the previous version first before installing the new one."),
                                   KV::Interface::Yes | KV::Interface::No, KV::Interface::Yes)
            == KV::Interface::Yes)
            QDesktopServices::openUrl(answer.url);
        break;
    case UpdateCheck::Current:
        if (!silent)
            KV::Interface::askUser(KV::Interface::Information, text("Update"), text("No updates available!"),
                                   KV::Interface::Ok, KV::Interface::Ok);
        break;
    case UpdateCheck::Failed:
        if (!silent)
            KV::Interface::askUser(KV::Interface::Critical, text("Error"), text("Error checking for updates!"),
                                   KV::Interface::Ok, KV::Interface::Ok);
        break;
    }
}

} // namespace

UpdateCheck::UpdateCheck(const QUrl& site, const QString& platform, QObject* parent) : QObject(parent)
{
    // Relative resolution replaces whatever follows the last slash: a site path "/a/" gives
    // "/a/kvsver.xml", but "/a" gives "/kvsver.xml".
    QNetworkRequest request(site.resolved(QUrl(QStringLiteral("kvsver.xml"))));
    // Has to be set before get(), which takes the request as it is then. A timeout aborts the
    // reply, which finishes with an error and so gives Failed.
    request.setTransferTimeout(timeLimit);
    QNetworkReply* reply = m_network.get(request);
    connect(reply, &QNetworkReply::finished, this, [this, reply, platform, site] {
        // The reply is the sender of the running signal, so it may only be deleted later, once
        // control is back in the event loop.
        reply->deleteLater();
        emit finished(reply->error() == QNetworkReply::NoError ? read(reply->readAll(), platform, site) : Answer());
    });
}

UpdateCheck* UpdateCheck::tellUser(const KV::Interface& application, bool silent, QObject* parent)
{
    const QUrl site(application.option(QLatin1String(KVS::Names::updateServer), QString()).toString());
    auto* check = new UpdateCheck(site, platformOf(application.resourcePath()), parent);
    // Connecting after construction loses no answer, since the reply finishes from the event loop
    // and not within the constructor.
    connect(check, &UpdateCheck::finished, check, [check, silent](const Answer& answer) {
        // Deletion is only scheduled here; tell() uses the answer and the flag, not the check.
        check->deleteLater();
        tell(answer, silent);
    });
    return check;
}

UpdateCheck::Answer UpdateCheck::read(const QByteArray& document, const QString& platform, const QUrl& site)
{
    QXmlStreamReader reader(document);
    reader.setNamespaceProcessing(false);
    // atEnd() is also true after a parse error, so a broken document ends the loop and yields
    // Failed, unless a matching entry came before the break.
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::EndElement && reader.name() == QLatin1String("distros"))
            break;
        if (token != QXmlStreamReader::StartElement || reader.name() != QLatin1String("distro")
            || reader.attributes().value(QLatin1String("type")) != platform)
            continue;
        if (!isNewer(reader.attributes().value(QLatin1String("version")).toString()))
            return {Current, QUrl()};
        const QUrl url(reader.attributes().value(QLatin1String("url")).toString());
        return onSite(url, site) ? Answer{Newer, url} : Answer();
    }
    return Answer();
}

bool UpdateCheck::onSite(const QUrl& url, const QUrl& site)
{
    const QString scheme = url.scheme().toLower();
    // A relative address has no scheme or host and is refused. Hosts must match in full apart from
    // case, so a subdomain of the site does not count as the site.
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && !url.host().isEmpty() && url.host().compare(site.host(), Qt::CaseInsensitive) == 0;
}
