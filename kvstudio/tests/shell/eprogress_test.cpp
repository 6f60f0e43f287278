/*
 * Runs progress jobs and checks what the user sees of them. A background job appears in a status
 * bar widget, in the jobs menu and in the overall bar, while a modal one uses a dialog. The mode
 * is chosen before the first progress call, and a job ends when its value reaches the maximum.
 * Jobs created by the provider are freed by it after they finish, so their pointers are not used
 * past the last step; jobs built on the stack belong to the test.
 */
#include "shell/einterface.h"
#include "widgets/eprogress.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Runs the event loop until `done` holds or about two seconds passed.
template <typename Condition>
bool waitFor(Condition done)
{
    // The sleeps make up the limit: 200 turns of 10 ms are two seconds, plus the time spent on
    // events.
    for (int i = 0; i < 200 && !done(); ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(10);
    }
    // Tests the condition once more, so a change made by the last turn still counts.
    return done();
}

// The window is a member, so it outlives jobs that a test body builds on its stack.
class Progress : public ::testing::Test
{
protected:
    EInterface window;
};

TEST_F(Progress, WorkerThreadReachesTheStatusBarWidget)
{
    KV::ProgressStats* job = window.progressProvider()->create(QStringLiteral("Saving"), false);
    job->setMode(KV::ProgressStats::Background);
    auto* progress = static_cast<EProgress*>(job);
    ASSERT_TRUE(progress->widget());
    // Asks whether the button would show if its widget did, so the window itself need not be on
    // screen. The job was created as not cancellable, hence no button.
    EXPECT_FALSE(progress->widget()->cancelButton()->isVisibleTo(progress->widget()));
    EXPECT_FALSE(window.jobsMenu()->isEmpty());
    job->setMaximum(10);

    QThread* worker = QThread::create([job] {
        for (int i = 0; i < 4; ++i)
            job->incrementValue();
        EXPECT_FALSE(job->wasCancelled());
    });
    worker->start();
    // The main thread handles no events while it waits here, so the widget gets time to catch up
    // in the loop below.
    worker->wait();
    ASSERT_TRUE(waitFor([&] { return progress->widget() && progress->widget()->bar()->value() == 4; }));
    EXPECT_EQ(window.overallProgress()->value(), 4);
    // This is the only background job, so the overall bar shows exactly its 4 of 10.
    EXPECT_EQ(window.overallProgress()->maximum(), 10);
    delete worker;
}

TEST_F(Progress, BackgroundJobsAddUpAndFinishedOnesLeaveTheMenu)
{
    KV::ProgressProvider* provider = window.progressProvider();
    KV::ProgressStats* first = provider->create(QStringLiteral("one"), true);
    KV::ProgressStats* second = provider->create(QStringLiteral("two"), true);
    for (KV::ProgressStats* job : {first, second})
        job->setMode(KV::ProgressStats::Background);
    EXPECT_TRUE(static_cast<EProgress*>(first)->widget()->cancelButton()->isVisibleTo(
        static_cast<EProgress*>(first)->widget()));
    first->setMaximum(10);
    second->setMaximum(20);
    first->setValue(3);
    second->setValue(5);
    // The overall bar adds up both jobs: 3 + 5 = 8 out of 10 + 20 = 30.
    EXPECT_EQ(window.overallProgress()->value(), 8);
    EXPECT_EQ(window.overallProgress()->maximum(), 30);
    // Two jobs give three entries, yet one job gives a single entry, so the extra one is there
    // only while there are jobs to divide.
    EXPECT_EQ(window.jobsMenu()->actions().size(), 3);

    // Reaching the maximum finishes the job and takes it out of the menu. Its pointer is not used
    // again.
    first->setValue(10);
    EXPECT_EQ(window.jobsMenu()->actions().size(), 1);
    second->setValue(20);
    EXPECT_TRUE(window.jobsMenu()->isEmpty());
    QCoreApplication::processEvents();
}

// Every job of the provider goes once it finished, a modal one with its hidden dialog; a
// cancelled one stays for its worker, and nothing answers cancelled before the first call.
TEST_F(Progress, FinishedJobsAreFreed)
{
    auto* provider = static_cast<EProgressProvider*>(window.progressProvider());
    // Counts are taken relative to this start, so jobs or dialogs that the window already has do
    // not matter.
    const int before = provider->jobCount();
    const int dialogs = window.findChildren<QProgressDialog*>().size();
    for (const KV::ProgressStats::Mode mode : {KV::ProgressStats::Modal, KV::ProgressStats::Background}) {
        KV::ProgressStats* job = provider->create(QStringLiteral("Saving"), true);
        EXPECT_FALSE(job->wasCancelled()) << "before the first progress call";
        job->setMode(mode);
        job->setMaximum(2);
        job->incrementValue();
        job->incrementValue();
    }
    KV::ProgressStats* cancelled = provider->create(QStringLiteral("Loading"), true);
    cancelled->setMaximum(4);
    // The search by type takes the dialog's push button to be the cancel button.
    QPushButton* cancel = static_cast<EProgress*>(cancelled)->dialog()->findChild<QPushButton*>();
    ASSERT_TRUE(cancel);
    cancel->click();
    // Objects marked for later deletion go only when their event is delivered, and a plain round
    // of event processing does not deliver it. Asking for that event type by name does.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Both finished jobs are gone and the cancelled one remains, so a worker can still ask it
    // whether to stop, as the last check does.
    EXPECT_EQ(provider->jobCount(), before + 1);
    EXPECT_EQ(window.findChildren<QProgressDialog*>().size(), dialogs + 1);
    EXPECT_TRUE(cancelled->wasCancelled());
}

TEST_F(Progress, CancelledOnlyByTheUser)
{
    KV::ProgressStats* job = window.progressProvider()->create(QStringLiteral("Loading"), true);
    EXPECT_FALSE(job->wasCancelled());
    job->setMaximum(10);
    // Having a maximum, and with it a dialog, does not count as cancelled; only the click below
    // changes the answer.
    EXPECT_FALSE(job->wasCancelled());
    QProgressDialog* dialog = static_cast<EProgress*>(job)->dialog();
    ASSERT_TRUE(dialog);
    QPushButton* cancel = dialog->findChild<QPushButton*>();
    ASSERT_TRUE(cancel);
    cancel->click();
    EXPECT_TRUE(job->wasCancelled());
}

TEST_F(Progress, ModalDialogKeepsValueAndCompletes)
{
    EProgress job(&window, QStringLiteral("Reparsing"), false);
    job.setMode(KV::ProgressStats::Background);
    EXPECT_EQ(job.mode(), KV::ProgressStats::Background);

    EProgress modal(&window, QStringLiteral("Reparsing"), false);
    modal.setMaximum(10);
    modal.setValue(7);
    // Too late: the dialog was set up by the calls above, so the job stays modal. The job before
    // it could still switch because it had made no progress call.
    modal.setMode(KV::ProgressStats::Background);
    EXPECT_EQ(modal.mode(), KV::ProgressStats::Modal);
    // A maximum of zero is ignored, so the dialog keeps 10.
    modal.setMaximum(0);
    ASSERT_TRUE(modal.dialog());
    EXPECT_EQ(modal.dialog()->maximum(), 10);
    // Raising the maximum from 10 to 20 must keep the value at 7 and not restart the dialog.
    modal.setMaximum(20);
    EXPECT_EQ(modal.dialog()->value(), 7);
    QSignalSpy accepted(modal.dialog(), &QDialog::accepted);
    modal.setValue(20);
    EXPECT_EQ(accepted.size(), 1);
}

// A job done at its first step, as a quick save is, shows no dialog, not even later
// through the dialog's own timer, and leaves the keyboard with the window.
TEST(ProgressDialog, AJobDoneAtOnceShowsNoneAndKeepsTheFocus)
{
    QWidget window;
    auto* text = new QLineEdit(&window);
    window.show();
    window.activateWindow();
    text->setFocus();
    // Focus is granted through the event loop, so it has to arrive before the job starts;
    // otherwise the final check would prove nothing.
    ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == text; }));

    EProgress job(&window, QStringLiteral("Saving"), false);
    job.setMaximum(1);
    ASSERT_TRUE(job.dialog());
    QSignalSpy done(job.dialog(), &QDialog::accepted);
    job.incrementValue();
    EXPECT_EQ(done.size(), 1);
    // Leaves the event loop running for a while, so a dialog that appears late would be noticed.
    QTest::qWait(100);
    EXPECT_FALSE(job.dialog()->isVisible());
    EXPECT_EQ(QApplication::activeWindow(), &window);
    EXPECT_EQ(QApplication::focusWidget(), text);
}

TEST_F(Progress, ErrorsAreShownWhenTheJobEnds)
{
    EProgress job(&window, QStringLiteral("Export"), false);
    job.setMaximum(2);
    job.error(QStringLiteral("first failure"));
    job.error(QStringLiteral("second failure"));
    // Errors are held back until the job ends. Both then appear in a single box, one per line, and
    // the call returns without waiting for an answer, so the box can be inspected as a child of
    // the window.
    job.setValue(2);
    const QList<QMessageBox*> boxes = window.findChildren<QMessageBox*>();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes.first()->text(), QStringLiteral("first failure\nsecond failure"));
}

} // namespace
