/*
 * Runs the update check against a small HTTP server in the same process and thread.
 * UpdateInterface gives the check its release site and keeps the questions it asks, and Browser
 * catches the pages it opens. check() ties them together: it starts one check, lets the event loop
 * run until the check object is gone, and returns what the user was told. The tests compare that
 * list, and the addresses opened, with what the served document should lead to.
 */
#include "shell/names.h"
#include "shell/updatecheck.h"

#include "support/askinginterface.h"

#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Keeps every address the program asks the desktop to open.
class Browser : public QObject
{
    Q_OBJECT
public:
    // From here on QDesktopServices::openUrl() calls open() for these schemes instead of starting
    // a program of the desktop.
    Browser()
    {
        for (const char* scheme : schemes)
            QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "open");
    }
    ~Browser() override
    {
        // The handlers refer to this object, so they have to go before it does.
        for (const char* scheme : schemes)
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    }

    QList<QUrl> opened;

public slots:
    // Found by its name, "open", so it must stay a slot that takes a QUrl.
    void open(const QUrl& url) { opened << url; }

private:
    // Includes schemes the check must refuse: should it open such a page after all, the address
    // lands in the list and the test fails.
    static constexpr const char* schemes[] = {"http", "https", "file", "ftp", "mailto"};
};

// Serves one document over HTTP on 127.0.0.1, or accepts and never answers.
class UpdateServer
{
public:
    explicit UpdateServer(const QByteArray& served = QByteArray(), bool answers = true) : document(served)
    {
        // Without a port given the system picks a free one, so several servers can run at once.
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this, answers] {
            QTcpSocket* socket = m_server.nextPendingConnection();
            // The socket is a child of the server and goes with it, so the captured pointer to
            // this object is not used after its end.
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, answers] {
                // An answer follows only a read holding the empty line that ends the request's
                // head. A server told not to answer leaves the connection open, so the check has
                // to run into its time limit.
                if (!socket->readAll().contains("\r\n\r\n") || !answers)
                    return;
                // The document is read when the answer is written, so a test can change it between
                // two checks on the same server.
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

// The application of the checks: its release site option and resource folder; it keeps
// every question.
class UpdateInterface : public KVTest::AskingInterface
{
public:
    QVariant option(const QString& key, const QVariant& defaultValue) const override
    {
        // Only the release site is set by the test; other options keep the caller's default.
        return key == QLatin1String(KVS::Names::updateServer) ? QVariant(site) : defaultValue;
    }
    QString resourcePath() const override { return resources.path(); }

    QString site;
    // Empty at first. A test that needs the portable installation makes the folder "presets" in
    // it.
    QTemporaryDir resources;
};

class UpdateCheckTest : public ::testing::Test
{
protected:
    static QByteArray document(const QString& version, const QString& url, const QString& before = QString(),
                               const QString& platform = "macos")
    {
        // The text in `before` comes ahead of the platform's own entry. arg() with several
        // arguments fills all places in one pass, so a percent sign in an address is not taken for
        // a place.
        return QStringLiteral("<?xml version=\"1.0\"?><distros>%1<distro type=\"%2\" version=\"%3\" url=\"%4\"/>"
                              "</distros>")
            .arg(before, platform, version, url)
            .toUtf8();
    }

    // One check against `site`, a question answered `answer`: what it told the user.
    QStringList check(const QString& site, bool silent, KV::Interface::Button answer = KV::Interface::No)
    {
        application.site = site;
        application.answer = answer;
        // The application serves several checks in one test, so questions of an earlier one are
        // dropped first.
        application.questions.clear();
        // The QPointer becomes null when the check object is deleted, which is how the loop below
        // sees the end.
        const QPointer<UpdateCheck> running = UpdateCheck::tellUser(application, silent, nullptr);
        QElapsedTimer timer;
        timer.start();
        // qWait() runs the event loop, which both the check and the server need; a blocking wait
        // would stop them both. Three time limits are the most a check may take.
        while (running && timer.elapsed() < 3 * UpdateCheck::timeLimit)
            QTest::qWait(10);
        EXPECT_FALSE(running) << "the check ends";
        QStringList shown;
        // Title and first line of the text only, such as "Update: No updates available!".
        for (const KVTest::AskingInterface::Question& question : qAsConst(application.questions))
            shown << question.title + ": " + question.text.section('\n', 0, 0);
        return shown;
    }

    UpdateInterface application;
    Browser browser;
};

const QString offered = "Update: Update available! Do you want to download it now?";
const QString current = "Update: No updates available!";
const QString failed = "Error: Error checking for updates!";

TEST_F(UpdateCheckTest, NewerReleasesAreOfferedAndOpenedOnTheReleaseSite)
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
        // Lies under the server's own address, since a page off the release site would be refused.
        const QUrl page(site.address() + "download");
        site.document = document(row.version, page.toString());
        browser.opened.clear();
        // The answer is Yes in each row, so whether a page opens depends on the offer alone.
        EXPECT_EQ(check(site.address(), row.silent, KV::Interface::Yes), row.shown);
        EXPECT_EQ(browser.opened, row.shown == QStringList{offered} ? QList<QUrl>{page} : QList<QUrl>());
    }
    UpdateServer site;
    site.document = document("3.7.4.1", site.address() + "download");
    browser.opened.clear();
    EXPECT_EQ(check(site.address(), false, KV::Interface::No), QStringList{offered});
    EXPECT_TRUE(browser.opened.isEmpty()) << "No opens nothing";
    ASSERT_EQ(application.questions.size(), 1);
    EXPECT_EQ(application.questions.first().buttons, unsigned(KV::Interface::Yes | KV::Interface::No));
    EXPECT_EQ(application.questions.first().defaultButton, KV::Interface::Yes);
}

TEST_F(UpdateCheckTest, OnlyTheFirstEntryOfThePlatformCounts)
{
    UpdateServer site;
    const QString page = site.address() + "download";
    const QString other = QStringLiteral("<distro type=\"windows\" version=\"9.0.0.0\" url=\"%1\"/>").arg(page);
    site.document = document("3.7.4.0", page, other);
    EXPECT_EQ(check(site.address(), false), QStringList{current}) << "another platform's entry is skipped";
    EXPECT_EQ(application.questions.value(0).severity, KV::Interface::Information) << "it tells, asks nothing";
    site.document.replace("</distros>", "<distro type=\"macos\" version=\"9.0.0.0\" url=\"" + page.toUtf8() +
                                            "\"/></distros>");
    EXPECT_EQ(check(site.address(), false), QStringList{current}) << "a second entry is not read";

    // An installation whose resource folder holds the presets is the portable one.
    ASSERT_TRUE(QDir(application.resources.path()).mkdir("presets"));
    site.document = document("3.7.4.0", page, QString(), "macos_portable");
    site.document.replace("<distros>", "<distros><distro type=\"macos\" version=\"9.0.0.0\" url=\"" + page.toUtf8() +
                                           "\"/>");
    EXPECT_EQ(check(site.address(), false), QStringList{current});
}

TEST_F(UpdateCheckTest, FailuresAreToldOnlyWhenAsked)
{
    // Three ways to fail: a document that is not well-formed, one without an entry for the
    // platform, and an address where nobody listens.
    UpdateServer broken("<distros><distro type=");
    UpdateServer none("<distros><distro type=\"windows\" version=\"9.0.0.0\" url=\"https://x/\"/></distros>");
    UpdateServer quiet(QByteArray(), false);
    quint16 closedPort = 0;
    {
        // Gets a free port from the system and gives it up at the end of the block, so that a
        // connection to it is refused.
        QTcpServer closed;
        closed.listen(QHostAddress::LocalHost);
        closedPort = closed.serverPort();
    }
    const QString noServer = QStringLiteral("http://127.0.0.1:%1/").arg(closedPort);
    for (const QString& site : {broken.address(), none.address(), noServer}) {
        SCOPED_TRACE(site.toStdString());
        EXPECT_EQ(check(site, false), QStringList{failed});
        EXPECT_EQ(application.questions.value(0).severity, KV::Interface::Critical);
        EXPECT_EQ(check(site, true), QStringList());
    }
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(check(quiet.address(), false), QStringList{failed}) << "the time limit ends a check without answer";
    // Shows that the time limit ended the check and not an earlier error; 500 ms are allowed for
    // inexact timers.
    EXPECT_GE(timer.elapsed(), UpdateCheck::timeLimit - 500);
}

TEST_F(UpdateCheckTest, PagesOffTheReleaseSiteAreNeverOpened)
{
    for (const QString& page : {QStringLiteral("file:///etc/passwd"), QStringLiteral("ftp://127.0.0.1/x"),
                                QStringLiteral("https://elsewhere.example/download"), QStringLiteral("mailto:a@b")}) {
        SCOPED_TRACE(page.toStdString());
        // The version is newer than the program's, so the page's address is the only reason to
        // refuse it.
        UpdateServer site(document("9.0.0.0", page));
        browser.opened.clear();
        // The user is told of a failure and gets no offer, although a Yes stands ready.
        EXPECT_EQ(check(site.address(), false, KV::Interface::Yes), QStringList{failed});
        EXPECT_EQ(check(site.address(), true, KV::Interface::Yes), QStringList());
        EXPECT_TRUE(browser.opened.isEmpty());
    }
}

TEST(UpdateCheck, ReleaseSiteAddresses)
{
    // Host names are compared whole and without regard to letter case, and http counts as well as
    // https. A host that only begins with the site's name is off the site, and so is another
    // scheme with the right host.
    const QUrl site("https://korvane.orventa.org/");
    EXPECT_TRUE(UpdateCheck::onSite(QUrl("https://korvane.orventa.org/download/3.8"), site));
    EXPECT_TRUE(UpdateCheck::onSite(QUrl("http://KORVANE.orventa.org/x"), site));
    EXPECT_FALSE(UpdateCheck::onSite(QUrl("https://korvane.orventa.org.evil.example/"), site));
    EXPECT_FALSE(UpdateCheck::onSite(QUrl("javascript:alert(1)"), site));
    EXPECT_FALSE(UpdateCheck::onSite(QUrl("file://korvane.orventa.org/etc/passwd"), site));
}

} // namespace

#include "updatecheck_test.moc"
