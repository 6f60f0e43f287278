#pragma once

#include <QObject>

class QSocketNotifier;

// Turns the termination requests of the system (SIGTERM, SIGINT, SIGHUP) into a close of
// the program's windows, as if the user had closed them: the main window asks and stores
// its layout, the configuration is saved, and the program ends with its usual exit code.
// One per process, made once the application object exists.
class CloseRequest : public QObject
{
    Q_OBJECT

public:
    explicit CloseRequest(QObject* parent = nullptr);
    ~CloseRequest() override;

private:
    void closeWindows();

    QSocketNotifier* m_notifier = nullptr;
};
