/*
 * Hosts the graphics view: a pane with tool bar, render widget and time line, plus the view
 * actions and the extra axis dialog. A renderer comes in through setRenderer() and is passed on to
 * whichever render widget setupWidgets() has built, native or OpenGL. The checked state of the
 * actions is the source for visibility, and visibilityChanged() pushes it to the renderer as a
 * whole. activate() and deactivate() load and store these states and the origin as options, while
 * reconfig() applies changed settings, many of them through static GraphicsRenderer calls that
 * need no renderer.
 */
#include "graphicsworkspace.h"

#include "kv/core/interface.h"
#include "kv/core/ktranslator.h"
#include "kv/graphics/graphicsrenderer.h"
#include "kv/graphics/graphicsworkspace_p.h"
#include "kv/graphics/timelinewidget.h"
#include "kv/project/project.h"
#include "kv/render/glrenderwidget.h"
#include "kv/render/renderwidget.h"
#include "kv/render/texture.h"
#include "kv/widgets/control.h"
#include "kv/widgets/menu.h"

#include <QAction>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

const char* const s_allEditors[] = {"all", nullptr};

struct ViewAction
{
    const char* name;
    unsigned textId;
    bool checkable;
    const char* slot;
};

// The order must match the targets array in createActions(), which fills the action members by
// index. SLOT() turns a signature into text, so the compiler does not notice when a slot is
// renamed.
const ViewAction s_viewActions[] = {
    {"view_center_origin", 82, false, SLOT(centerOrigin())},
    {"view_main_cross", 83, true, SLOT(visibilityChanged(bool))},
    {"view_secondary_cross", 84, true, SLOT(visibilityChanged(bool))},
    {"view_extra_cross", 85, true, SLOT(visibilityChanged(bool))},
    {"view_rulers", 86, true, SLOT(visibilityChanged(bool))},
    {"view_guide_lines", 87, true, SLOT(visibilityChanged(bool))},
    {"view_attack_box", 88, true, SLOT(visibilityChanged(bool))},
    {"view_collision_box", 89, true, SLOT(visibilityChanged(bool))},
};

const char* const s_toolButtons[] = {"view_center_origin", "view_extra_cross", "view_rulers",
                                     "view_guide_lines", "view_attack_box", "view_collision_box"};

// Also requires the action to be enabled, so a cross switched off by enableCross() disappears
// while its check mark, which deactivate() stores through checked(), is kept.
bool shown(const QAction* action)
{
    return action && action->isEnabled() && action->isChecked();
}

bool checked(const QAction* action)
{
    return action && action->isChecked();
}

void setChecked(QAction* action, bool on)
{
    if (action)
        action->setChecked(on);
}

} // namespace

namespace KV {

GraphicsWorkspacePrivate::GraphicsWorkspacePrivate(GraphicsWorkspace* q, Interface& interface)
    : q(q), interface(interface), extraAxisDlg(interface.mainWindow())
{
    // The pane, tool bar and time line must exist before setupWidgets() runs, because it puts the
    // latter two into the pane's layout. The explicit hide() keeps the time line hidden when the
    // pane is shown.
    pane = new QWidget;
    toolBar = new QToolBar(pane);
    timeLine = new TimeLineWidget(pane);
    timeLine->hide();
    setupWidgets();
    createActions();
    connect(&extraAxisDlg, &ExAxisDlg::axisClose, this, &GraphicsWorkspacePrivate::extraAxisClosed);
}

GraphicsWorkspacePrivate::~GraphicsWorkspacePrivate()
{
    // The renderer is not owned here, so it is detached rather than deleted before the pane takes
    // the render widget down with it.
    if (renderWidget)
        renderWidget->setRenderer(nullptr);
    // Hidden first: deleting the shown pane with its OpenGL view inside leaves the pane
    // in the style sheet's caches, and the next style sheet applied reaches the freed pane.
    pane->hide();
    delete pane;
}

void GraphicsWorkspacePrivate::createActions()
{
    Menu* view = interface.menu("view");
    QAction** targets[] = {&centerOriginAction, &mainCrossAction, &secondaryCrossAction, &extraCrossAction,
                         &rulersAction,       &guidesAction,    &attackBoxAction,      &collisionBoxAction};
    for (int i = 0; i < 8; ++i) {
        const ViewAction& a = s_viewActions[i];
        if (view)
            view->addSeparator();
        // The result may be null; the helpers above and the users of these members all test for
        // that.
        QAction* action = interface.action(s_allEditors, QString::fromLatin1(a.name), KTranslator::instance(),
                                           a.textId, a.checkable, this, a.slot, nullptr, true);
        *targets[i] = action;
        if (view && action)
            view->addAction(action);
    }
    // Runs after the loop above, since the buttons look up by name the actions it has just
    // registered.
    for (const char* name : s_toolButtons)
        if (QAction* action = interface.action(name))
            interface.control(QString::fromLatin1(name), Control::actionButton(action));
}

bool GraphicsWorkspacePrivate::option(const char* key) const
{
    // The fallback is an invalid QVariant, which toBool() turns into false, just as toInt() below
    // turns it into 0.
    return interface.option(QString::fromLatin1(key), QVariant()).toBool();
}

int GraphicsWorkspacePrivate::intOption(const char* key) const
{
    return interface.option(QString::fromLatin1(key), QVariant()).toInt();
}

void GraphicsWorkspacePrivate::setupWidgets()
{
    // Any pass through here settles a rebuild that reconfig() put off, even if the present widget
    // turns out to fit.
    targetDue = false;
    // Without a hidden context on this thread there is no OpenGL to draw with.
    const bool native = option("native_painting") || !Texture::isOpenGLEnabled() || !localGL()->isValid();
    // Keeps the present widget when its kind already matches, so repeated calls cost little and do
    // not recreate the view.
    if (renderWidget && (dynamic_cast<RenderWidget*>(renderWidget) != nullptr) == native)
        return;
    if (renderWidget) {
        renderWidget->setRenderer(nullptr);
        // The pointer has the render interface's type, so the cast finds the QWidget to delete.
        // The renderer was detached first and survives the swap.
        delete dynamic_cast<QWidget*>(renderWidget);
        renderWidget = nullptr;
    }
    // A widget accepts a new layout only once the old one is gone. Deleting a layout leaves its
    // widgets alive, so the tool bar and time line are reused.
    delete pane->layout();
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar);
    QWidget* target = nullptr;
    if (native) {
        auto* widget = new RenderWidget(pane);
        renderWidget = widget;
        // The native widget can take the renderer at once. The OpenGL one gets it in
        // setupRenderer(), when its initialize signal arrives.
        widget->setRenderer(renderer);
        target = widget;
    } else {
        auto* widget = new GLRenderWidget(pane);
        renderWidget = widget;
        connect(widget, &GLRenderWidget::initialize, this, &GraphicsWorkspacePrivate::setupRenderer);
        target = widget;
    }
    layout->addWidget(target, 1);
    layout->addWidget(timeLine);
}

void GraphicsWorkspacePrivate::setupRenderer()
{
    // Reads the member when the signal arrives, so a renderer set after the widget was built is
    // the one attached.
    if (renderWidget)
        renderWidget->setRenderer(renderer);
}

QSize GraphicsWorkspacePrivate::resolution() const
{
    const Project* project = interface.currentProject();
    if (!project)
        return QSize(320, 240);
    const QPair<qint32, qint32> coord = project->localCoord();
    const QPair<qreal, qreal> scale = project->scale();
    // A zero scale leaves the size undivided, and fractions are cut off: 640 by 2 gives 320, 1280
    // by 1.5 gives 853.
    const auto divided = [](qint32 size, qreal by) { return by != 0 ? int(size / by) : size; };
    return QSize(divided(coord.first, scale.first), divided(coord.second, scale.second));
}

void GraphicsWorkspacePrivate::showExtraAxis(bool show, QPoint position)
{
    if (!show) {
        if (extraAxisDlg.isVisible()) {
            // Remembered only while the dialog is visible, so hiding it twice does not overwrite
            // the position. A point of (0, 0) counts as no saved position when the dialog is shown
            // again.
            extraAxisPos = extraAxisDlg.geometry().topLeft();
            extraAxisDlg.hide();
        }
        return;
    }
    if (extraAxisDlg.isVisible())
        return;
    if (!extraAxisPos.isNull())
        extraAxisDlg.setGeometry(QRect(extraAxisPos, extraAxisDlg.size()));
    extraAxisDlg.display(position);
}

void GraphicsWorkspacePrivate::centerOrigin()
{
    if (!renderer)
        return;
    renderer->centralize();
    renderer->update();
}

void GraphicsWorkspacePrivate::extraAxisClosed()
{
    setChecked(extraCrossAction, false);
}

// The argument is ignored and every state is read anew, so one slot serves all checkable actions
// and can also be called directly. Without a renderer nothing happens, and setRenderer() repeats
// the call once there is one.
void GraphicsWorkspacePrivate::visibilityChanged(bool)
{
    if (!renderer)
        return;
    renderer->setVisibility(shown(mainCrossAction), shown(secondaryCrossAction), shown(extraCrossAction),
                            checked(attackBoxAction), checked(collisionBoxAction), checked(rulersAction),
                            checked(guidesAction));
    // The axis dialog follows the check mark alone and is offered only for a GraphicsRenderer.
    if (auto* graphics = dynamic_cast<GraphicsRenderer*>(renderer))
        showExtraAxis(checked(extraCrossAction),
                      graphics->itemPosition(GraphicsRenderer::ExtraCrossItem, GraphicsRenderer::ExtraCrossItem).toPoint());
}

GraphicsWorkspace::GraphicsWorkspace(Interface& interface) : d(new GraphicsWorkspacePrivate(this, interface))
{
    connect(&d->extraAxisDlg, &ExAxisDlg::axisChanged, this, &GraphicsWorkspace::extraAxisChanged);
}

GraphicsWorkspace::~GraphicsWorkspace() = default;

const char* GraphicsWorkspace::name() const
{
    return "graphics";
}

QWidget* GraphicsWorkspace::widget() const
{
    return d->pane;
}

void GraphicsWorkspace::activate()
{
    m_active = true;
    setChecked(d->rulersAction, d->option("show_rulers"));
    setChecked(d->guidesAction, d->option("show_guides"));
    setChecked(d->mainCrossAction, d->option("show_cross1"));
    setChecked(d->secondaryCrossAction, d->option("show_cross2"));
    setChecked(d->attackBoxAction, d->option("show_attack_box"));
    setChecked(d->collisionBoxAction, d->option("show_collision_box"));
    // Called directly because setting an action to the state it already has emits no toggled
    // signal.
    d->visibilityChanged(false);
    GraphicsRenderer::setOrigin(QPoint(d->intOption("origin_x"), d->intOption("origin_y")));
}

void GraphicsWorkspace::deactivate()
{
    m_active = false;
    // Comes first because it also stores the zoom level and hides the axis dialog. The origin is
    // static, so it can still be read after the renderer is gone.
    setRenderer(nullptr);
    Interface& i = d->interface;
    const QPoint origin = GraphicsRenderer::origin();
    i.setOption(QStringLiteral("origin_x"), origin.x());
    i.setOption(QStringLiteral("origin_y"), origin.y());
    i.setOption(QStringLiteral("show_rulers"), checked(d->rulersAction));
    i.setOption(QStringLiteral("show_guides"), checked(d->guidesAction));
    i.setOption(QStringLiteral("show_cross1"), checked(d->mainCrossAction));
    i.setOption(QStringLiteral("show_cross2"), checked(d->secondaryCrossAction));
    i.setOption(QStringLiteral("show_attack_box"), checked(d->attackBoxAction));
    i.setOption(QStringLiteral("show_collision_box"), checked(d->collisionBoxAction));
}

void GraphicsWorkspace::reconfig()
{
    // Without a renderer the widget is left alone and the rebuild is put off until setRenderer()
    // gets one.
    if (d->renderer)
        d->setupWidgets();
    else
        d->targetDue = true;
    Interface& i = d->interface;
    GraphicsRenderer::setBackground(i.color(QStringLiteral("back_start")), i.color(QStringLiteral("back_end")),
                                    GraphicsRenderer::BackgroundType(d->intOption("background_type")),
                                    QPoint(d->intOption("background_x"), d->intOption("background_y")),
                                    i.option(QStringLiteral("background_file"), QVariant()).toString(),
                                    d->resolution());
    GraphicsRenderer::setupContactBoxes(i.color(QStringLiteral("attackbox")), i.color(QStringLiteral("collisionbox")),
                                        i.option(QStringLiteral("box_opacity"), QVariant()).toFloat());
    GraphicsRenderer::setCrossHair(GraphicsRenderer::CrossHairType(d->intOption("crosshair_type")),
                                   i.option(QStringLiteral("crosshair_main"), QVariant()).toString(),
                                   i.option(QStringLiteral("crosshair_secondary"), QVariant()).toString(),
                                   i.option(QStringLiteral("crosshair_extra"), QVariant()).toString());
    GraphicsRenderer::setPriority(d->option("sprite_over_guides"), d->option("contact_over_cross"));
    // Table and mode only take effect at the next zoom change, so they are set before
    // setZoomLevel() below.
    GraphicsRenderer::setZoomTable(d->intOption("zoom_mode") != 0);
    GraphicsRenderer::setZoomMode(GraphicsRenderer::ZoomMode(qBound(0, d->intOption("zoom_center"), 1)));
    if (auto* graphics = dynamic_cast<GraphicsRenderer*>(d->renderer))
        graphics->setZoomLevel(quint8(qBound(0, d->intOption("zoom_level"), 255)));
}

void GraphicsWorkspace::retranslate()
{
    d->extraAxisDlg.retranslate();
}

void GraphicsWorkspace::release()
{
}

QToolBar* GraphicsWorkspace::toolBar() const
{
    return d->toolBar;
}

TimeLineWidget* GraphicsWorkspace::timeLine() const
{
    return d->timeLine;
}

GraphicsRendererBase* GraphicsWorkspace::renderer() const
{
    return d->renderer;
}

// Swaps renderers; null detaches the current one. The old renderer is still used here, so its
// owner must call this before destroying it.
void GraphicsWorkspace::setRenderer(GraphicsRendererBase* renderer)
{
    Interface& i = d->interface;
    if (auto* previous = dynamic_cast<GraphicsRenderer*>(d->renderer)) {
        // Takes the box lists away from the outgoing renderer for types 1 to 8, so it keeps none
        // after the switch.
        for (int type = 1; type <= 8; ++type)
            previous->setContactBoxes(ContactBoxCode::BoxType(type), nullptr);
        // Hands the zoom over through the options: a renderer leaving at level 5 stores 5, and the
        // next one reads it back below.
        i.setOption(QStringLiteral("zoom_level"), previous->zoomLevel());
    }
    if (!renderer)
        d->showExtraAxis(false, QPoint());
    else if (d->targetDue)
        d->setupWidgets();
    // Set before visibilityChanged(), which works on this member and not on the argument.
    d->renderer = renderer;
    d->renderWidget->setRenderer(renderer);
    d->visibilityChanged(false);
    if (auto* graphics = dynamic_cast<GraphicsRenderer*>(renderer))
        graphics->setZoomLevel(quint8(qBound(0, d->intOption("zoom_level"), 255)));
    // This background depends on the current project's resolution, so it is built again at each
    // switch; other types keep what reconfig() set.
    if (d->intOption("background_type") == GraphicsRenderer::ResolutionBackground)
        GraphicsRenderer::setBackground(i.color(QStringLiteral("back_start")), i.color(QStringLiteral("back_end")),
                                        GraphicsRenderer::ResolutionBackground,
                                        QPoint(d->intOption("background_x"), d->intOption("background_y")),
                                        i.option(QStringLiteral("background_file"), QVariant()).toString(),
                                        d->resolution());
}

void GraphicsWorkspace::update()
{
    d->renderWidget->update();
}

void GraphicsWorkspace::enableCross(Cross cross, bool enable)
{
    QAction* actions[] = {d->mainCrossAction, d->secondaryCrossAction, d->extraCrossAction};
    // The range is checked before the value is used as an index into the three actions.
    if (cross < MainCross || cross > ExtraCross || !actions[cross])
        return;
    // Changes only the action; the renderer learns of it when visibilityChanged() next runs.
    actions[cross]->setEnabled(enable);
}

void GraphicsWorkspace::setExtraAxis(QPoint position)
{
    // Carries a position into the dialog; edits made there travel the other way through the
    // extraAxisChanged signal.
    d->extraAxisDlg.changeAxis(position);
}

void GraphicsWorkspace::statusClicked()
{
    emit statusBarClicked();
}

void GraphicsWorkspace::zoomActual()
{
    // Like the other zoom commands below, this goes through the base interface and is dropped when
    // no renderer is set.
    if (d->renderer)
        d->renderer->zoomActual();
}

void GraphicsWorkspace::zoomFit()
{
    if (d->renderer)
        d->renderer->zoomFit();
}

void GraphicsWorkspace::zoomIn()
{
    if (d->renderer)
        d->renderer->addZoom();
}

void GraphicsWorkspace::zoomOut()
{
    if (d->renderer)
        d->renderer->subZoom();
}

} // namespace KV
