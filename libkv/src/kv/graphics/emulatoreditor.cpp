/*
 * Switches the graphics workspace over to an emulator's renderer and back. The emulator may be set
 * before or after the page is activated: setEmulator() stores the pointer, and installRenderer()
 * hands its renderer to the workspace as soon as both the emulator and the active state are there.
 * Searching and replacing have nothing to work on here.
 */
#include "emulatoreditor.h"

#include "kv/core/interface.h"
#include "kv/core/ktranslator.h"
#include "kv/engineapi/emulator.h"
#include "kv/graphics/graphicsworkspace.h"
#include "kv/graphics/timelinewidget.h"
#include "kv/render/graphicsrendererbase.h"

#include <QToolBar>

namespace KV {

EmulatorEditor::EmulatorEditor(GraphicsWorkspace* workspace)
    : m_workspace(workspace)
{
    connect(this, &Editor::visible, this, &EmulatorEditor::enabled);
}

QAction* EmulatorEditor::action() const
{
    return m_interface->editorAction(QStringLiteral("editor_emul"), KTranslator::instance(), 294);
}

const char* EmulatorEditor::name() const
{
    return "emulator";
}

unsigned EmulatorEditor::areas() const
{
    // The editor panel holds the page's run settings.
    return EditorPanel | ExtraPanel | ExtraToolBar;
}

void EmulatorEditor::activate()
{
    Editor::activate();
    m_workspace->toolBar()->hide();
    m_workspace->timeLine()->clearTimeLines();
    installRenderer();
    m_interface->switchWorkspace(m_workspace);
    m_interface->switchExtraEditor(nullptr, 0);
    const bool native = m_interface->option(QStringLiteral("native_painting"), QVariant()).toBool();
    m_interface->setStatusText(2, tr("Renderer: %1").arg(Renderer::name(native)));
    mousePosChanged(QPoint(0, 0));
}

void EmulatorEditor::deactivate()
{
    Editor::deactivate();
    // Leaves the workspace without the emulator's renderer, so setEmulator() need not touch the
    // workspace while the page is inactive.
    m_workspace->setRenderer(nullptr);
}

void EmulatorEditor::retranslate() {}

QList<ProjectFile::SearchResult> EmulatorEditor::find(const RegExp&, unsigned)
{
    return {};
}

void EmulatorEditor::replace(const QList<ProjectFile::SearchResult>&, const QString&) {}

void EmulatorEditor::setEmulator(Emulator* emulator)
{
    m_emulator = emulator;
    // An inactive page only remembers the emulator; activate() installs its renderer later.
    if (m_active)
        installRenderer();
}

void EmulatorEditor::mousePosChanged(QPoint pos)
{
    m_interface->setStatusText(0, tr("Position: %1, %2").arg(pos.x()).arg(pos.y()));
}

void EmulatorEditor::installRenderer()
{
    m_workspace->setRenderer(m_emulator ? m_emulator->renderer() : nullptr);
}

} // namespace KV
