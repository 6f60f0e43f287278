#pragma once

#include "kv/editor/workspace.h"

#include <QPoint>

#include <memory>

class QToolBar;

namespace KV {

class GraphicsRendererBase;
class GraphicsWorkspacePrivate;
class Interface;
class TimeLineWidget;

// The shared graphics pane: a toolbar, a render target and a timeline, the "view_" actions
// and the extra-cross dialog. Editors install their renderer while they are active; the
// pane pushes the drawing options into the renderers' shared settings.
class KV_EXPORT GraphicsWorkspace : public Workspace
{
    Q_OBJECT
public:
    enum Cross { MainCross = 0, SecondaryCross = 1, ExtraCross = 2 };

    explicit GraphicsWorkspace(Interface& interface);
    ~GraphicsWorkspace() override;

    const char* name() const override;
    QWidget* widget() const override;
    void activate() override;
    void deactivate() override;
    void reconfig() override;
    void retranslate() override;
    // Never released through the reference count.
    void release() override;

    QToolBar* toolBar() const;
    TimeLineWidget* timeLine() const;
    GraphicsRendererBase* renderer() const;
    // Null detaches.
    void setRenderer(GraphicsRendererBase* renderer);
    void update();
    // A disabled cross action counts as unchecked.
    void enableCross(Cross cross, bool enable);
    // Shows the point in the extra-cross dialog without emitting extraAxisChanged.
    void setExtraAxis(QPoint position);

public slots:
    void statusClicked() override;
    void zoomActual() override;
    void zoomFit() override;
    void zoomIn() override;
    void zoomOut() override;

signals:
    void statusBarClicked();
    void extraAxisChanged(QPoint position);

private:
    std::unique_ptr<GraphicsWorkspacePrivate> d;
};

} // namespace KV
