#pragma once

#include "kv/graphics/exaxisdlg.h"

#include <QObject>
#include <QPoint>
#include <QSize>

class QAction;
class QToolBar;
class QWidget;

namespace KV {

class GraphicsRendererBase;
class GraphicsWorkspace;
class Interface;
class RenderWidgetBase;
class TimeLineWidget;

class GraphicsWorkspacePrivate : public QObject
{
    Q_OBJECT
public:
    GraphicsWorkspacePrivate(GraphicsWorkspace* q, Interface& interface);
    ~GraphicsWorkspacePrivate() override;

    GraphicsWorkspace* q;
    Interface& interface;
    RenderWidgetBase* renderWidget = nullptr;
    GraphicsRendererBase* renderer = nullptr;
    QWidget* pane = nullptr;
    QToolBar* toolBar = nullptr;
    TimeLineWidget* timeLine = nullptr;
    QAction* centerOriginAction = nullptr;
    QAction* mainCrossAction = nullptr;
    QAction* secondaryCrossAction = nullptr;
    QAction* extraCrossAction = nullptr;
    QAction* rulersAction = nullptr;
    QAction* guidesAction = nullptr;
    QAction* attackBoxAction = nullptr;
    QAction* collisionBoxAction = nullptr;
    QPoint extraAxisPos;
    ExAxisDlg extraAxisDlg;
    // The target is chosen again once a renderer comes: the OpenGL one needs this thread's
    // hidden context, which a pane that draws nothing does not make.
    bool targetDue = false;

    void createActions();
    // The render target the option "native_painting" asks for; the painter one also when
    // there is no OpenGL.
    void setupWidgets();
    // The current project's coordinate size, else 320 by 240.
    QSize resolution() const;
    void showExtraAxis(bool show, QPoint position);
    bool option(const char* key) const;
    int intOption(const char* key) const;

public slots:
    void centerOrigin();
    void extraAxisClosed();
    void visibilityChanged(bool);
    void setupRenderer();
};

} // namespace KV
