/*
 * Carries progress calls from worker threads to a dialog or a small status widget. A call made off
 * the job's thread is sent on by a queued signal; on that thread the slot runs directly, makes the
 * display at first need and updates it. Reaching the maximum leads to completed(), which shows the
 * collected errors and emits finished(); the provider then has the job deleted and drops it from
 * its list. The mode has to be set before the first progress call, as that call fixes the kind of
 * display.
 */
#include "eprogress.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QProgressDialog>
#include <QThread>
#include <QToolButton>

#include <algorithm>

namespace {

// The timer runs only after a dialog value short of the maximum; the next value stops it.
constexpr int idleCloseMs = 5000;

} // namespace

EProgressWidget::EProgressWidget(QWidget* parent, const QString& label, bool cancellable)
    : QWidget(parent), m_label(new QLabel(label, this)), m_bar(new QProgressBar(this)),
      m_cancel(new QToolButton(this))
{
    m_bar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_bar->setMaximumHeight(12);
    m_bar->setTextVisible(false);
    m_cancel->setMaximumSize(12, 12);
    m_cancel->setText(QStringLiteral("x"));
    m_cancel->setVisible(cancellable);
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    layout->addWidget(m_label);
    row->addWidget(m_bar);
    row->addWidget(m_cancel);
    layout->addLayout(row);
    // Automatic connections: a signal emitted on another thread is queued to the widget's thread,
    // one on its own thread runs the slot at once.
    connect(this, &EProgressWidget::incValue, this, &EProgressWidget::incCurrValue);
    connect(this, &EProgressWidget::setValue, this, &EProgressWidget::setCurrValue);
    connect(this, &EProgressWidget::setMax, this, &EProgressWidget::setMaxValue);
    connect(m_cancel, &QToolButton::clicked, this, &EProgressWidget::cancel);
}

// Runs after a new maximum too, so a bar at 5 that is given the maximum 5 finishes without another
// step.
void EProgressWidget::changed()
{
    emit progressChanged();
    if (m_bar->value() == m_bar->maximum())
        emit finished();
}

void EProgressWidget::incCurrValue()
{
    m_bar->setValue(m_bar->value() + 1);
    changed();
}

void EProgressWidget::setCurrValue(int value)
{
    m_bar->setValue(value);
    changed();
}

void EProgressWidget::setMaxValue(int maximum)
{
    m_bar->setMaximum(maximum);
    changed();
}

void EProgressWidget::cancel()
{
    cancelled = true;
    emit finished();
}

EProgress::EProgress(QWidget* parent, const QString& label, bool cancellable)
    : m_parent(parent), m_label(label), m_cancellable(cancellable)
{
    m_idleTimer.setSingleShot(true);
    m_idleTimer.setInterval(idleCloseMs);
    connect(&m_idleTimer, &QTimer::timeout, this, &EProgress::dlgIdleReject);
    // Queued, so the slots run on the job's thread, where its display lives, in the order one
    // worker made the calls.
    connect(this, &EProgress::incDialogValue, this, &EProgress::incDlgValue, Qt::QueuedConnection);
    connect(this, &EProgress::setDialogValue, this, &EProgress::setDlgValue, Qt::QueuedConnection);
    connect(this, &EProgress::setDialogMaximum, this, &EProgress::setDlgMaximum, Qt::QueuedConnection);
}

EProgress::~EProgress()
{
    // A status-bar widget belongs to its job action in the main window.
    if (QProgressDialog* progressDialog = dialog())
        delete progressDialog;
}

QProgressDialog* EProgress::dialog() const
{
    return m_mode == Modal ? static_cast<QProgressDialog*>(m_display.data()) : nullptr;
}

EProgressWidget* EProgress::widget() const
{
    return m_mode == Background ? static_cast<EProgressWidget*>(m_display.data()) : nullptr;
}

bool EProgress::onOwnThread() const
{
    return QThread::currentThread() == thread();
}

void EProgress::createDisplay()
{
    if (m_displayMade || !m_parent)
        return;
    // Stays true when the display is destroyed, so later calls make no second one.
    m_displayMade = true;
    if (m_mode == Background) {
        auto* progressWidget = new EProgressWidget(m_parent, m_label, m_cancellable);
        m_display = progressWidget;
        connect(progressWidget, &EProgressWidget::finished, this, &EProgress::widgetDone);
        emit widgetShown(progressWidget);
        return;
    }
    auto* progressDialog = new QProgressDialog(m_parent);
    m_display = progressDialog;
    progressDialog->setWindowModality(Qt::WindowModal);
    progressDialog->setMinimumWidth(300);
    progressDialog->setWindowTitle(m_label);
    progressDialog->setMinimumDuration(0);
    // With both off, reaching the maximum doesn't hide or reset the dialog; setDlgValue() ends it.
    progressDialog->setAutoReset(false);
    progressDialog->setAutoClose(false);
    progressDialog->setMinimum(0);
    if (!m_cancellable)
        progressDialog->setCancelButton(nullptr);
    connect(progressDialog, &QProgressDialog::canceled, this, [this] {
        m_cancelled = true;
        completed();
    });
}

bool EProgress::wasCancelled() const
{
    return m_cancelled;
}

void EProgress::error(const QString& text)
{
    QMutexLocker locker(&m_errorMutex);
    m_errors << text;
}

void EProgress::completed()
{
    // A display can report its end more than once; only the first report counts.
    if (m_completed)
        return;
    m_completed = true;
    QStringList errors;
    {
        QMutexLocker locker(&m_errorMutex);
        // Swapped out under the lock, so workers calling error() don't wait while the message box
        // is made.
        errors.swap(m_errors);
    }
    if (!errors.isEmpty() && m_parent) {
        auto* box = new QMessageBox(QMessageBox::Warning, m_label, errors.join(QLatin1Char('\n')), QMessageBox::Ok,
                                    m_parent);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    }
    // A cancelled job's worker still asks whether it was cancelled.
    const EProgressWidget* progressWidget = widget();
    if (!m_cancelled && !(progressWidget && progressWidget->isCancelled()))
        emit finished();
}

void EProgress::setMode(Mode mode)
{
    // Once a display exists its kind is fixed: dialog() and widget() cast it by m_mode, so a later
    // change would give a wrong cast.
    if (m_displayMade)
        return;
    m_mode = mode;
    createDisplay();
}

void EProgress::setMaximum(unsigned maximum)
{
    if (!onOwnThread()) {
        emit setDialogMaximum(int(maximum));
        return;
    }
    setDlgMaximum(int(maximum));
}

void EProgress::setValue(unsigned value)
{
    if (!onOwnThread()) {
        emit setDialogValue(int(value));
        return;
    }
    setDlgValue(int(value));
}

void EProgress::incrementValue()
{
    if (!onOwnThread()) {
        emit incDialogValue();
        return;
    }
    incDlgValue();
}

void EProgress::setDlgMaximum(int maximum)
{
    createDisplay();
    if (EProgressWidget* progressWidget = widget()) {
        // A maximum of 0 is ignored, since Qt shows a range from 0 to 0 as a busy indicator.
        if (maximum <= 0 || maximum == progressWidget->bar()->maximum())
            return;
        // Read before the change, which can reset the bar; -1, the value of a bar not yet started,
        // becomes 0.
        const int value = progressWidget->bar()->value();
        progressWidget->setMaxValue(maximum);
        progressWidget->setCurrValue(std::max(value, 0));
    } else if (QProgressDialog* progressDialog = dialog()) {
        if (maximum <= 0 || maximum == progressDialog->maximum())
            return;
        const int value = progressDialog->value();
        progressDialog->setMaximum(maximum);
        progressDialog->setValue(std::max(value, 0));
    }
}

void EProgress::setDlgValue(int value)
{
    createDisplay();
    if (EProgressWidget* progressWidget = widget()) {
        progressWidget->setCurrValue(value);
        return;
    }
    QProgressDialog* progressDialog = dialog();
    if (!progressDialog)
        return;
    m_idleTimer.stop();
    if (value == progressDialog->maximum() && !progressDialog->isVisible()) {
        // A job done before its dialog came up shows none: the dialog would flash and take
        // the keyboard from the window. Its own timer, which would show it, stops too.
        progressDialog->accept();
        progressDialog->reset();
        completed();
        return;
    }
    // A modal dialog's setValue() processes events, so a cancel or a queued progress call can run
    // inside it.
    progressDialog->setValue(value);
    if (value == progressDialog->maximum()) {
        progressDialog->accept();
        completed();
    } else {
        m_idleTimer.start();
    }
}

void EProgress::incDlgValue()
{
    createDisplay();
    if (EProgressWidget* progressWidget = widget()) {
        progressWidget->incCurrValue();
        return;
    }
    // The first increment gives 1, as a dialog with no value yet reports -1.
    if (QProgressDialog* progressDialog = dialog())
        setDlgValue(std::max(progressDialog->value(), 0) + 1);
}

void EProgress::dlgIdleReject()
{
    if (QProgressDialog* progressDialog = dialog())
        progressDialog->reject();
}

// Tells the window first: completed() may emit finished(), upon which the provider schedules the
// job's deletion.
void EProgress::widgetDone()
{
    if (EProgressWidget* progressWidget = widget())
        emit widgetFinished(progressWidget);
    completed();
}

EProgressProvider::EProgressProvider(QWidget* window) : m_window(window) {}

EProgressProvider::~EProgressProvider()
{
    // takeLast() removes the job before the delete, so the destroyed() handler finds nothing left
    // to remove.
    while (!m_jobs.isEmpty())
        delete m_jobs.takeLast();
}

KV::ProgressStats* EProgressProvider::create(const QString& label, bool cancellable)
{
    auto* job = new EProgress(m_window, label, cancellable);
    connect(job, &EProgress::widgetShown, this, &EProgressProvider::widgetShown);
    connect(job, &EProgress::widgetFinished, this, &EProgressProvider::widgetFinished);
    // A finished job goes, with its hidden dialog, once the calls that finished it return.
    connect(job, &EProgress::finished, job, &QObject::deleteLater);
    // By now only the QObject part of the job is left; the pointer is just compared.
    connect(job, &QObject::destroyed, this, [this, job] { m_jobs.removeOne(job); });
    m_jobs << job;
    return job;
}
