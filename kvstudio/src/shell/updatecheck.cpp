#include "updatecheck.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringList>
#include <QXmlStreamReader>

namespace {

// The version the releases are compared with.
constexpr unsigned ownVersion[4] = {3, 7, 4, 0};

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

} // namespace

UpdateCheck::UpdateCheck(const QUrl& site, const QString& platform, QObject* parent) : QObject(parent)
{
    QNetworkRequest request(site.resolved(QUrl(QStringLiteral("kvsver.xml"))));
    request.setTransferTimeout(timeLimit);
    QNetworkReply* reply = m_network.get(request);
    connect(reply, &QNetworkReply::finished, this, [this, reply, platform, site] {
        reply->deleteLater();
        emit finished(reply->error() == QNetworkReply::NoError ? read(reply->readAll(), platform, site) : Answer());
    });
}

UpdateCheck::Answer UpdateCheck::read(const QByteArray& document, const QString& platform, const QUrl& site)
{
    QXmlStreamReader reader(document);
    reader.setNamespaceProcessing(false);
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
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && !url.host().isEmpty() && url.host().compare(site.host(), Qt::CaseInsensitive) == 0;
}
