#pragma once

#include "kv/core/object.h"

#include <QObject>

class QWidget;

namespace KV {

// A central pane that editors draw into (code, graphics, sound). Several editors share
// one workspace; the main window shows the current one.
class KV_EXPORT Workspace : public QObject, public Object
{
    Q_OBJECT
public:
    Workspace();

    // "code", "graphics" or "sound" for the shared workspaces.
    virtual const char* name() const = 0;
    // The page for the main window's central stack; null keeps the stack's first page.
    virtual QWidget* widget() const = 0;
    virtual void engineSwitched(bool current);
    virtual void activate();
    virtual void deactivate();
    virtual void reconfig() = 0;
    virtual void retranslate() = 0;

    bool isActive() const { return m_active; }

public slots:
    // The user clicked the workspace's status field.
    virtual void statusClicked();
    virtual void zoomActual() = 0;
    virtual void zoomFit() = 0;
    virtual void zoomIn() = 0;
    virtual void zoomOut() = 0;

protected:
    bool m_active = false;
};

} // namespace KV
