#include "window/modalanswers.h"
#include "window/windowtest.h"

#include "shell/names.h"
#include "shell/updatecheck.h"

#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QUrl>

namespace {

// Keeps every address the program asks the desktop to open.
class Browser : public QObject
{
    Q_OBJECT
public:
    Browser()
    {
        for (const char* scheme : schemes)
            QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "open");
    }
    ~Browser() override
    {
        for (const char* scheme : schemes)
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    }

    QList<QUrl> opened;

public slots:
    void open(const QUrl& url) { opened << url; }

private:
    static constexpr const char* schemes[] = {"http", "https", "file", "ftp", "mailto"};
};

// Serves one document over HTTP on 127.0.0.1, or accepts and never answers.
class UpdateServer
{
public:
    explicit UpdateServer(const QByteArray& served = QByteArray(), bool answers = true) : document(served)
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this, answers] {
            QTcpSocket* socket = m_server.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, answers] {
                if (!socket->readAll().contains("\r\n\r\n") || !answers)
                    return;
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nConnection: close\r\nContent-Length: " +
                              QByteArray::number(document.size()) + "\r\n\r\n" + document);
                socket->disconnectFromHost();
            });
        });
    }

    QString address() const { return QStringLiteral("http://127.0.0.1:%1/").arg(m_server.serverPort()); }

    QByteArray document;

private:
    QTcpServer m_server;
};

class UpdateTest : public WindowTest
{
protected:
    QString platform() const
    {
        return QDir(window->resourcePath() + "/presets").exists() ? "macos_portable" : "macos";
    }

    QByteArray document(const QString& version, const QString& url, const QString& before = QString()) const
    {
        return QStringLiteral("<?xml version=\"1.0\"?><distros>%1<distro type=\"%2\" version=\"%3\" url=\"%4\"/>"
                              "</distros>")
            .arg(before, platform(), version, url)
            .toUtf8();
    }

    // One check against `site`; the titles of the boxes it showed (a question answered
    // `answer`).
    QStringList check(const QString& site, bool silent, QMessageBox::StandardButton answer = QMessageBox::No)
    {
        window->setOption(KVS::Names::updateServer, site);
        ModalAnswers answers;
        answers.button(answer);
        window->update(silent);
        QElapsedTimer timer;
        timer.start();
        while (window->findChild<UpdateCheck*>() && timer.elapsed() < 3 * UpdateCheck::timeLimit)
            QTest::qWait(10);
        EXPECT_FALSE(window->findChild<UpdateCheck*>()) << "the check ends";
        QStringList shown;
        for (int i = 0; i < answers.titles.size(); ++i)
            shown << answers.titles.at(i) + ": " + answers.texts.at(i).section('\n', 0, 0);
        return shown;
    }

    Browser browser;
};

const QString offered = "Update: Update available! Do you want to download it now?";
const QString current = "Update: No updates available!";
const QString failed = "Error: Error checking for updates!";

TEST_F(UpdateTest, NewerReleasesAreOfferedAndOpenedOnTheReleaseSite)
{
    const struct
    {
        QString version;
        bool silent;
        QStringList shown;
    } cases[] = {
        {"3.7.4.1", false, {offered}}, {"3.7.5.0", true, {offered}}, {"3.8.0.0", false, {offered}},
        {"4.0.0.0", true, {offered}},  {"3.7.4.0", false, {current}}, {"3.7.4.0", true, {}},
        {"3.7.3.99", false, {current}}, {"3.7.3.99", true, {}},      {"2.9.9.9", false, {current}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.version.toStdString() + (row.silent ? " silent" : " asked"));
        UpdateServer site;
        const QUrl page(site.address() + "download");
        site.document = document(row.version, page.toString());
        browser.opened.clear();
        EXPECT_EQ(check(site.address(), row.silent, QMessageBox::Yes), row.shown);
        EXPECT_EQ(browser.opened, row.shown == QStringList{offered} ? QList<QUrl>{page} : QList<QUrl>());
    }
    UpdateServer site;
    site.document = document("3.7.4.1", site.address() + "download");
    browser.opened.clear();
    EXPECT_EQ(check(site.address(), false, QMessageBox::No), QStringList{offered});
    EXPECT_TRUE(browser.opened.isEmpty()) << "No opens nothing";
}

TEST_F(UpdateTest, OnlyTheFirstEntryOfThePlatformCounts)
{
    UpdateServer site;
    const QString page = site.address() + "download";
    const QString other = QStringLiteral("<distro type=\"windows\" version=\"9.0.0.0\" url=\"%1\"/>").arg(page);
    site.document = document("3.7.4.0", page, other);
    EXPECT_EQ(check(site.address(), false), QStringList{current}) << "another platform's entry is skipped";
    site.document.replace("</distros>", "<distro type=\"" + platform().toUtf8() + "\" version=\"9.0.0.0\" url=\"" +
                                            page.toUtf8() + "\"/></distros>");
    EXPECT_EQ(check(site.address(), false), QStringList{current}) << "a second entry is not read";
}

TEST_F(UpdateTest, FailuresAreShownOnlyWhenAsked)
{
    UpdateServer broken("<distros><distro type=");
    UpdateServer none("<distros><distro type=\"windows\" version=\"9.0.0.0\" url=\"https://x/\"/></distros>");
    UpdateServer quiet(QByteArray(), false);
    quint16 closedPort = 0;
    {
        QTcpServer closed;
        closed.listen(QHostAddress::LocalHost);
        closedPort = closed.serverPort();
    }
    const QString noServer = QStringLiteral("http://127.0.0.1:%1/").arg(closedPort);
    for (const QString& site : {broken.address(), none.address(), noServer}) {
        SCOPED_TRACE(site.toStdString());
        EXPECT_EQ(check(site, false), QStringList{failed});
        EXPECT_EQ(check(site, true), QStringList());
    }
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(check(quiet.address(), false), QStringList{failed}) << "the time limit ends a check without answer";
    EXPECT_GE(timer.elapsed(), UpdateCheck::timeLimit - 500);
}

TEST_F(UpdateTest, PagesOffTheReleaseSiteAreNeverOpened)
{
    for (const QString& page : {QStringLiteral("file:///etc/passwd"), QStringLiteral("ftp://127.0.0.1/x"),
                                QStringLiteral("https://elsewhere.example/download"), QStringLiteral("mailto:a@b")}) {
        SCOPED_TRACE(page.toStdString());
        UpdateServer site(document("9.0.0.0", page));
        browser.opened.clear();
        EXPECT_EQ(check(site.address(), false, QMessageBox::Yes), QStringList{failed});
        EXPECT_EQ(check(site.address(), true, QMessageBox::Yes), QStringList());
        EXPECT_TRUE(browser.opened.isEmpty());
    }
}

TEST(UpdateCheck, ReleaseSiteAddresses)
{
    const QUrl site("https://korvane.orventa.org/");
    EXPECT_TRUE(UpdateCheck::onSite(QUrl("https://korvane.orventa.org/download/3.8"), site));
    EXPECT_TRUE(UpdateCheck::onSite(QUrl("http://KORVANE.orventa.org/x"), site));
    EXPECT_FALSE(UpdateCheck::onSite(QUrl("https://korvane.orventa.org.evil.example/"), site));
    EXPECT_FALSE(UpdateCheck::onSite(QUrl("javascript:alert(1)"), site));
    EXPECT_FALSE(UpdateCheck::onSite(QUrl("file://korvane.orventa.org/etc/passwd"), site));
}

} // namespace

#include "update_test.moc"
