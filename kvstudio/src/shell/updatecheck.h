#pragma once

#include <QNetworkAccessManager>
#include <QObject>
#include <QUrl>

class QByteArray;

namespace KV {
class Interface;
} // namespace KV

// One question to the release site whether a release newer than this program exists for
// its platform. It asks at once and answers once, through `finished`, at the latest when
// the time limit ends a request that gets no reply.
class UpdateCheck : public QObject
{
    Q_OBJECT

public:
    enum Result { Failed, Current, Newer };
    struct Answer
    {
        Result result = Failed;
        // The download page of a newer release: always an http(s) address of the site.
        QUrl url;
    };

    // How long a request may go without receiving anything, in milliseconds.
    static constexpr int timeLimit = 5000;

    // Asks `site` for its update document "kvsver.xml".
    UpdateCheck(const QUrl& site, const QString& platform, QObject* parent);

    // A check of the release site the options name ("update_server") for the platform of
    // the resource folder whose answer goes to the user through KV::Interface::askUser: a
    // newer release is offered and its page opened on Yes; unless `silent`, that there is
    // none and that the check failed are said too. It deletes itself once it has answered.
    static UpdateCheck* tellUser(const KV::Interface& application, bool silent, QObject* parent);

    // What an update document says: its first release of `platform` against this program's
    // version. A newer release whose page is not an http(s) address of `site` fails.
    static Answer read(const QByteArray& document, const QString& platform, const QUrl& site);
    static bool onSite(const QUrl& url, const QUrl& site);

signals:
    void finished(const UpdateCheck::Answer& answer);

private:
    QNetworkAccessManager m_network;
};
