#pragma once

#include "kv/core/progressprovider.h"
#include "kv/core/progressstats.h"

#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <atomic>

class QLabel;
class QProgressBar;
class QProgressDialog;
class QToolButton;

// The status-bar display of a background job: a label, a thin bar and a tiny cancel
// button. Its value setters may be called from any thread.
class EProgressWidget : public QWidget
{
    Q_OBJECT

public:
    EProgressWidget(QWidget* parent, const QString& label, bool cancellable);

    void incPosition() { emit incValue(); }
    void setPosition(int value) { emit setValue(value); }
    void setMaximum(int maximum) { emit setMax(maximum); }

    bool isCancelled() const { return cancelled; }
    QProgressBar* bar() const { return m_bar; }
    QToolButton* cancelButton() const { return m_cancel; }

signals:
    void finished();
    void progressChanged();
    void incValue();
    void setValue(int value);
    void setMax(int maximum);

public slots:
    void incCurrValue();
    void setCurrValue(int value);
    void setMaxValue(int maximum);
    void cancel();

private:
    void changed();

    QLabel* m_label;
    QProgressBar* m_bar;
    QToolButton* m_cancel;
    std::atomic<bool> cancelled{false};
};

// One progress job, shown as a window-modal dialog or, for jobs on the thread pool, as
// a widget that the main window puts in its jobs menu. Progress calls may come from any thread;
// they reach the display on the job's own thread. The job is never deleted by its
// display: its user (the provider, or the command that made it) decides when it goes. The
// provider lets a job go once it finished; a cancelled one stays, since its worker still
// asks whether it was cancelled.
class EProgress : public QObject, public KV::ProgressStats
{
    Q_OBJECT

public:
    EProgress(QWidget* parent, const QString& label, bool cancellable);
    ~EProgress() override;

    // True only once the user cancelled the job.
    bool wasCancelled() const override;
    // Collected; shown together when the job completes.
    void error(const QString& text) override;
    void setMaximum(unsigned maximum) override;
    void setValue(unsigned value) override;
    void incrementValue() override;
    void setMode(Mode mode) override;

    Mode mode() const { return m_mode; }
    QProgressDialog* dialog() const;
    EProgressWidget* widget() const;

signals:
    // The widget of a background job was made, or its job finished.
    void widgetShown(EProgressWidget* widget);
    void widgetFinished(EProgressWidget* widget);
    // The job reached its maximum (not by a cancel): its user calls it no more.
    void finished();
    void incDialogValue();
    void setDialogValue(int value);
    void setDialogMaximum(int maximum);

private slots:
    void dlgIdleReject();
    void widgetDone();
    void incDlgValue();
    void setDlgValue(int value);
    void setDlgMaximum(int maximum);

private:
    void createDisplay();
    bool onOwnThread() const;
    // Shows the collected errors once.
    void completed();

    Mode m_mode = Modal;
    QPointer<QWidget> m_parent;
    const QString m_label;
    const bool m_cancellable;
    QPointer<QObject> m_display;
    bool m_displayMade = false;
    bool m_completed = false;
    QTimer m_idleTimer;
    std::atomic<bool> m_cancelled{false};
    mutable QMutex m_errorMutex;
    QStringList m_errors;
};

// The progress provider of the main window: owns the jobs it made until they finish (or it
// goes), and passes on their widgets for the window's jobs menu.
class EProgressProvider : public QObject, public KV::ProgressProvider
{
    Q_OBJECT

public:
    explicit EProgressProvider(QWidget* window);
    ~EProgressProvider() override;

    KV::ProgressStats* create(const QString& label, bool cancellable) override;
    int jobCount() const { return m_jobs.size(); }

signals:
    // Those of every job it made.
    void widgetShown(EProgressWidget* widget);
    void widgetFinished(EProgressWidget* widget);

private:
    QWidget* m_window;
    QList<EProgress*> m_jobs;
};
