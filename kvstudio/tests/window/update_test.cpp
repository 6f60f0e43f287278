/*
 * Points the update check at a local port where nothing listens and expects it to end by itself
 * with a single error box.
 */
#include "window/modalanswers.h"
#include "window/windowtest.h"

#include "shell/names.h"
#include "shell/updatecheck.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTest>

namespace {

TEST_F(WindowTest, HelpChecksTheReleaseSiteOfTheOptionsAndSaysHowItWent)
{
    quint16 closedPort = 0;
    {
        QTcpServer closed;
        // With no port given the system picks a free one; the server closes it at the end of the
        // block, so later connections are refused.
        closed.listen(QHostAddress::LocalHost);
        closedPort = closed.serverPort();
    }
    window->setOption(KVS::Names::updateServer, QStringLiteral("http://127.0.0.1:%1/").arg(closedPort));
    ModalAnswers answers;
    window->helpUpdate();
    QElapsedTimer timer;
    timer.start();
    while (window->findChild<UpdateCheck*>() && timer.elapsed() < 3 * UpdateCheck::timeLimit)
        QTest::qWait(10);
    EXPECT_FALSE(window->findChild<UpdateCheck*>()) << "the check ends";
    EXPECT_EQ(answers.titles, QStringList{"Error"});
    EXPECT_EQ(answers.texts, QStringList{"Error checking for updates!"});
}

} // namespace
