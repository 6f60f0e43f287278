// A stage edit redrawn in the stage editor of the main window: mrhodesert.def open in the
// background editor, an element's field written through its control or the element deleted,
// then Edit › Undo and Edit › Redo of that edit in turn, each followed by a grab of the
// stage's drawing area (the frame a user sees next; on OpenGL read back from its buffer).
// The edit moves the clouds (start x), switches the sun's sprite, or deletes the sky, which
// moves every element after it up a place.
// Arguments: the drawing path (0 painter, 1 OpenGL); the edit (0 move, 1 sprite, 2 delete).
// The anchor is the same grab with nothing changed.
#include "common/benchpaths.h"
#include "window/windowsettings.h"
#include "shell/einterface.h"
#include "shell/names.h"

#include "kv/editor/editor.h"
#include "kv/editor/workspace.h"
#include "kv/project/project.h"

#include <QAction>
#include <QApplication>
#include <QDoubleSpinBox>
#include <QFile>
#include <QOpenGLWidget>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// The element and the field written (the current value changed) or the action triggered.
struct Edit
{
    int element;
    const char* control;
};
const Edit Edits[] = {{2, "bgs_start_x"}, {1, "bgs_spr_num"}, {0, "bgs_delete"}};

// The main window with a copy of mrhodesert in its stage editor on the painter or the
// OpenGL path.
class StageWindow
{
public:
    explicit StageWindow(bool openGL)
    {
        m_settings.set(KVS::Names::nativePainting, !openGL);
        m_settings.set(KVS::Names::confirmDelete, false);
        for (const char* name : {"mrhodesert.def", "mrhodesert.sff"})
            QFile::copy(BenchPaths::contentPath(QStringLiteral("stages/") + QLatin1String(name)),
                        m_folder.filePath(QLatin1String(name)));
        const QString stage = m_folder.filePath(QStringLiteral("mrhodesert.def"));
        m_window.start();
        m_window.resize(1500, 1000);
        m_window.openProject(stage);
        m_ready = m_window.currentProject() && m_window.navigateTo(stage, 7, 0u, 0u, false) && m_window.currentEditor()
                  && qstrcmp(m_window.currentEditor()->name(), "backgrounds") == 0;
        QApplication::processEvents();
    }
    bool ready() const { return m_ready && drawingArea(); }
    // The stage's frame as drawn now (through OpenGL, read back from the frame buffer).
    QPixmap frame() const { return drawingArea()->grab(); }
    // The widget the stage's pane draws in.
    QWidget* drawingArea() const
    {
        QWidget* pane = m_window.currentWorkspace() ? m_window.currentWorkspace()->widget() : nullptr;
        for (QWidget* child : pane ? pane->findChildren<QWidget*>() : QList<QWidget*>())
            if (child->isVisible() && (qobject_cast<QOpenGLWidget*>(child) || child->inherits("KV::RenderWidget")))
                return child;
        return nullptr;
    }
    // Selects the element and writes its field or triggers the action; false when a control
    // is missing.
    bool write(const Edit& edit)
    {
        auto* selector = qobject_cast<QScrollBar*>(m_window.control(QStringLiteral("bgs_sel")));
        if (!selector)
            return false;
        selector->setValue(edit.element);
        if (QAction* action = m_window.action(edit.control)) {
            action->trigger();
            QApplication::processEvents();
            return true;
        }
        QWidget* field = m_window.control(QLatin1String(edit.control));
        if (!field)
            return false;
        if (auto* real = qobject_cast<QDoubleSpinBox*>(field))
            real->setValue(real->value() + 10);
        else if (auto* whole = qobject_cast<QSpinBox*>(field))
            whole->setValue(whole->value() + 1);
        else
            return false;
        QApplication::processEvents();
        return true;
    }

    EInterface& window() { return m_window; }

private:
    WindowSettings m_settings;
    EInterface m_window;
    QTemporaryDir m_folder;
    bool m_ready = false;
};

void BM_StageEditRedrawnInWindow(benchmark::State& state)
{
    StageWindow stage(state.range(0) != 0);
    if (!stage.ready() || !stage.write(Edits[state.range(1)])) {
        state.SkipWithError("mrhodesert did not open in the stage editor with its fields");
        return;
    }
    stage.frame();
    bool undo = true;
    for (auto _ : state) {
        stage.window().action(undo ? "edit_undo" : "edit_redo")->trigger();
        undo = !undo;
        benchmark::DoNotOptimize(stage.frame());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StageEditRedrawnInWindow)->ArgsProduct({{0, 1}, {0, 1, 2}})->Unit(benchmark::kMillisecond);

void BM_StageFrameInWindowAnchor(benchmark::State& state)
{
    StageWindow stage(state.range(0) != 0);
    if (!stage.ready()) {
        state.SkipWithError("mrhodesert did not open in the stage editor");
        return;
    }
    stage.frame();
    for (auto _ : state)
        benchmark::DoNotOptimize(stage.frame());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StageFrameInWindowAnchor)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

} // namespace
