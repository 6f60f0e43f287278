// The background editor: a field edit on stages of 100 and 1,000 elements (the value
// slot's write of one "id" line, the document change and the editor's refresh after it),
// whose cost must not grow with the element count, anchored by the element's own setter
// on the same document; and one playing tick of pacman.def, the busiest fixture stage,
// with an off-screen repaint, anchored by the repaint alone.
#include "common/benchpaths.h"
#include "plugin/mengine.h"
#include "support/workspaceinterface.h"

#include "background/mbackground.h"
#include "background/mbackgrounddef.h"
#include "background/mbackgrounds.h"
#include "document/mcodedocument.h"
#include "stage/mbackgroundeditor.h"
#include "stage/mcontrollereditor.h"

#include "kv/archive/filesystemarchive.h"
#include "kv/graphics/graphicsworkspace.h"
#include "kv/graphics/timelinewidget.h"
#include "kv/project/project.h"
#include "kv/render/offscreenrenderwidget.h"


#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Times single edits and repaints on stages that come either from generated text or from a project
// file. The interface object supplies the engine and the resource path, and registers itself
// globally when constructed, so each benchmark makes it before anything else. Where an editor
// takes part, it works on a file and a controller editor owned outside it, which fixes the
// teardown: deactivate the editor, clear its file, destroy it, and only then release the
// controller editor.
class BenchInterface : public WorkspaceInterface
{
public:
    BenchInterface() { setGlobalInterface(this); }
    KV::Engine* currentEngine() const override { return MEngine::instance(QStringLiteral("mugen")); }
    // The parser finds the plug-in's descriptor below the source tree.
    QString resourcePath() const override
    {
        return BenchPaths::sourcePath();
    }
};

// A generated stage document with its background view; it owns both and releases them itself.
struct Stage
{
    explicit Stage(int elements) : document(new MCodeDocument(MCodeFile::StageFile))
    {
        document->setOption(QStringLiteral("parseCode"), true);
        document->setOption(QStringLiteral("modelCode"), true);
        QString text = QStringLiteral("[BGDef]\n");
        // Element 2, for example, becomes [BG e2] with start = 2, 0, so names and positions differ
        // while the sprite stays the same. The text holds no id line.
        for (int i = 0; i < elements; ++i)
            text += QStringLiteral("[BG e%1]\ntype = normal\nspriteno = 0, 0\nstart = %1, 0\n").arg(i);
        document->fromString(text);
        backgrounds = MBackgrounds::create(document);
    }
    ~Stage()
    {
        // The view was created on the document, so it is released while the document still exists.
        backgrounds->release();
        document->release();
    }
    MCodeDocument* document;
    KV::ProjectFile* backgrounds;
};

// Drives the editor through its slots, as a change in the field would, with the stage and the
// selection set up before timing starts.
void BM_BgEditorFieldEdit(benchmark::State& state)
{
    BenchInterface ui;
    KV::GraphicsWorkspace graphics(ui);
    auto* controllers = new MControllerEditor;
    {
        MBackgroundEditor editor(&graphics, controllers);
        Stage stage(int(state.range(0)));
        editor.setCurrentFile(stage.backgrounds);
        editor.activate();
        // Element 50 of 100 or 500 of 1,000, so that the elements before and after the edited one
        // grow with the stage.
        const int middle = int(state.range(0)) / 2;
        editor.selPosChanged(middle);
        int id = 0;
        for (auto _ : state) {
            // The value alternates 1, 0, 1, 0, so each call brings a different id from the one
            // before.
            editor.IDChanged(++id & 1);
            benchmark::DoNotOptimize(editor.currentElement());
        }
        editor.deactivate();
        // The stage is declared after the editor and so destroyed before it; the editor has to let
        // go of the view first.
        editor.setCurrentFile(nullptr);
    }
    controllers->release();
    state.SetItemsProcessed(state.iterations());
}

void BM_BgElementSetIDAnchor(benchmark::State& state)
{
    BenchInterface ui;
    Stage stage(int(state.range(0)));
    // Picks the same middle element as the editor benchmark and writes the same alternating ids,
    // but with no editor attached.
    MBackground* element =
        static_cast<MBackgrounds*>(stage.backgrounds)->definitions().first()->elements().at(int(state.range(0)) / 2);
    int id = 0;
    for (auto _ : state)
        element->setID(++id & 1);
    state.SetItemsProcessed(state.iterations());
}

// Runs both pacman.def benchmarks: with tick the time line moves before each repaint, without it
// the loop only repaints.
void playing(benchmark::State& state, bool tick)
{
    BenchInterface ui;
    KV::GraphicsWorkspace graphics(ui);
    KV::Project* project = MEngine::instance(QStringLiteral("mugen"))
                               ->createProjectFromFile(nullptr, *KV::FileSystemArchive::instance(),
                                                       BenchPaths::contentPath(QStringLiteral("stages/pacman.def")), nullptr,
                                                       0x6);
    if (!project) {
        state.SkipWithError("pacman.def cannot be read");
        return;
    }
    // Made after the project check, so the early return leaves no controller editor to release.
    auto* controllers = new MControllerEditor;
    {
        MBackgroundEditor editor(&graphics, controllers);
        editor.activate();
        editor.setCurrentFile(project->file(7));
        KV::OffScreenRenderWidget target(false, QSize(640, 480));
        // The off-screen target draws with the editor's own renderer, so no visible pane is
        // needed.
        target.setRenderer(editor.view().graphicsRenderer());
        editor.playChanged(true);
        KV::TimeLineWidget* line = graphics.timeLine();
        unsigned now = 0;
        for (auto _ : state) {
            // Ticks count up from 1 and do not wrap, so playback goes forward without a seek back
            // to the start.
            if (tick)
                line->setCurrentTick(++now);
            target.update();
            benchmark::DoNotOptimize(target.output());
        }
        // Read while the file is still set; it is cleared a few lines below.
        state.counters["elements"] = editor.currentDef() ? editor.currentDef()->elements().size() : 0;
        // Detaches the editor's renderer from the target before the editor is shut down.
        target.setRenderer(nullptr);
        editor.deactivate();
        editor.setCurrentFile(nullptr);
    }
    controllers->release();
    // The project supplied the editor's file, so it is released after the editor has gone.
    project->release();
    state.SetItemsProcessed(state.iterations());
}

void BM_BgEditorRepaintAnchor(benchmark::State& state)
{
    playing(state, false);
}

void BM_BgEditorPlayingTick(benchmark::State& state)
{
    playing(state, true);
}

} // namespace

BENCHMARK(BM_BgEditorRepaintAnchor)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BgEditorPlayingTick)->Unit(benchmark::kMicrosecond);
// The anchor and the edit run at the same two sizes, so that growth with the element count can be
// compared between them.
BENCHMARK(BM_BgElementSetIDAnchor)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BgEditorFieldEdit)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
