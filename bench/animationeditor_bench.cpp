// One playing tick of the animation editor on the animation of the fixture characters with
// the most frames that draw a sprite: the player's step, the frame selector, fields and
// sprite following it, and an off-screen repaint of the pane. The anchor is the repaint
// alone. Both run on the core editor with a test renderer and on the engine's editor with
// its own renderer. The counters show that the ticks play it: the share of ticks that
// change the frame and of ticks that draw a sprite.
#include "common/benchpaths.h"
#include "animeditor/manimfileeditor.h"
#include "plugin/mengine.h"
#include "support/spriterenderer.h"
#include "support/workspaceinterface.h"

#include "kv/animeditor/animationeditor.h"
#include "kv/archive/filesystemarchive.h"
#include "kv/code/animationcode.h"
#include "kv/code/animations.h"
#include "kv/code/framecode.h"
#include "kv/editor/codeworkspace.h"
#include "kv/graphics/graphicsworkspace.h"
#include "kv/graphics/timelinewidget.h"
#include "kv/project/project.h"
#include "kv/render/offscreenrenderwidget.h"

#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// The selectors as scroll bars, so that playback moves the frame as in the program.
class SelectorInterface : public WorkspaceInterface
{
public:
    SelectorInterface() { setGlobalInterface(this); }
    QWidget* control(const QString& name) override { return m_bars.value(name).get(); }
    QWidget* control(const QString& name, const KV::Control& declaration) override
    {
        const KV::WidgetControl* record = KV::WidgetControl::fromDeclaration(declaration);
        if (!record || record->type != KV::Control::ScrollBar)
            return nullptr;
        auto bar = std::make_shared<QScrollBar>();
        QObject::connect(bar.get(), SIGNAL(valueChanged(int)), record->receiver, record->slot);
        QObject::connect(record->receiver, record->setSignal, bar.get(), SLOT(setValue(int)));
        m_bars.insert(name, bar);
        return bar.get();
    }
    KV::Engine* currentEngine() const override { return MEngine::instance(QStringLiteral("mugen")); }
    // The parser finds the plug-in's descriptor below the source tree.
    QString resourcePath() const override
    {
        return BenchPaths::sourcePath();
    }

private:
    QMap<QString, std::shared_ptr<QScrollBar>> m_bars;
};

class BenchEditor : public KV::AnimationEditor
{
public:
    using KV::AnimationEditor::AnimationEditor;
    bool extraPropertiesAvailable() const override { return true; }
    KV::ContactBoxCode* appendContactBox(KV::FrameCode*, KV::ContactBoxCode::BoxType, QRect) override { return nullptr; }
    void copyContactBoxes(KV::FrameCode*, KV::FrameCode*) override {}
    bool saveGIF(const KV::AnimationCode*, float, float, const QString&) const override { return false; }
    bool newAnimationInformation(QString&, QString&, int&) override { return false; }
    void release() override {}
};

// What playing an animation shows: its frames that draw a sprite, and its ticks (-1 when a
// frame stays for ever).
struct Playback
{
    int spriteFrames = 0;
    int ticks = 0;
};

Playback playbackOf(const KV::AnimationCode& animation)
{
    Playback playback;
    for (const KV::FrameCode* frame : animation.frames()) {
        if (frame->sprite())
            ++playback.spriteFrames;
        playback.ticks = frame->delay() < 0 || playback.ticks < 0 ? -1 : playback.ticks + frame->delay();
    }
    return playback;
}

struct Rig
{
    explicit Rig(bool engine)
    {
        for (const char* name : {"raptor/raptor", "ryuu/ryuu", "sonic/sonic"}) {
            KV::Project* project = MEngine::instance(QStringLiteral("mugen"))
                                       ->createProjectFromFile(nullptr, *KV::FileSystemArchive::instance(),
                                                               BenchPaths::contentPath(QStringLiteral("chars/%1.def")
                                                                   .arg(QLatin1String(name))),
                                                               nullptr, 0x6);
            if (!project)
                continue;
            projects.push_back(project);
            const auto* list = dynamic_cast<KV::Animations*>(project->file(KV::Project::Animations));
            for (unsigned a = 0; list && a < list->count(); ++a) {
                // The timeline plays it three times over, so it must end.
                const Playback candidate = playbackOf(*list->at(a));
                if (candidate.ticks > 0 && candidate.spriteFrames > played.spriteFrames) {
                    played = candidate;
                    chosen = project;
                    row = a;
                }
            }
        }
        if (engine) {
            auto engineEditor = std::make_unique<MAnimFileEditor>(&code, &graphics, nullptr);
            drawn = &engineEditor->spriteInfo();
            editor = std::move(engineEditor);
        } else {
            editor = std::make_unique<BenchEditor>(&code, &graphics, nullptr, new KVTest::SpriteRenderer, info,
                                                   KV::GraphicsRenderer::ProviderSpriteItem);
        }
        editor->setEditCodeMode(false, nullptr);
        editor->activate();
        editor->setCurrentFile(chosen ? chosen->file(KV::Project::Animations) : nullptr);
        static_cast<QScrollBar*>(ui.control(QStringLiteral("anim_sel")))->setValue(int(row));
    }
    ~Rig()
    {
        editor->setCurrentFile(nullptr);
        editor->deactivate();
        editor.reset();
        for (KV::Project* project : projects)
            project->release();
    }

    SelectorInterface ui;
    KV::CodeWorkspace code{ui};
    KV::GraphicsWorkspace graphics{ui};
    KV::SpriteProvider::Info info;
    // The record the renderer draws the frame's sprite with.
    const KV::SpriteProvider::Info* drawn = &info;
    std::unique_ptr<KV::AnimationEditor> editor;
    std::vector<KV::Project*> projects;
    KV::Project* chosen = nullptr;
    unsigned row = 0;
    Playback played;
};

void playing(benchmark::State& state, bool tick, bool engine)
{
    Rig rig(engine);
    if (!rig.chosen) {
        state.SkipWithError("the fixture characters cannot be read");
        return;
    }
    rig.editor->activate();
    // After activation, which hands the renderer to the pane: the off-screen target takes it.
    KV::OffScreenRenderWidget target(false, QSize(640, 480));
    target.setRenderer(rig.editor->renderer());
    KV::TimeLineWidget* line = rig.graphics.timeLine();
    rig.ui.actions.value(QStringLiteral("anim_play"))->trigger();
    unsigned now = 0;
    const KV::FrameCode* shown = rig.editor->currentFrame();
    double frameChanges = 0;
    double spriteDraws = 0;
    for (auto _ : state) {
        if (tick)
            line->setCurrentTick(++now % unsigned(rig.played.ticks * 3));
        target.update();
        benchmark::DoNotOptimize(target.output());
        const KV::FrameCode* frame = rig.editor->currentFrame();
        frameChanges += frame != shown;
        spriteDraws += rig.drawn->sprite != nullptr;
        shown = frame;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["animation ticks"] = rig.played.ticks;
    state.counters["sprite frames"] = rig.played.spriteFrames;
    state.counters["frame changes"] = benchmark::Counter(frameChanges, benchmark::Counter::kAvgIterations);
    state.counters["sprite draws"] = benchmark::Counter(spriteDraws, benchmark::Counter::kAvgIterations);
    target.setRenderer(nullptr);
}

void BM_AnimationRepaint(benchmark::State& state)
{
    playing(state, false, false);
}

void BM_AnimationPlayingTick(benchmark::State& state)
{
    playing(state, true, false);
}

void BM_EngineAnimationRepaint(benchmark::State& state)
{
    playing(state, false, true);
}

void BM_EngineAnimationPlayingTick(benchmark::State& state)
{
    playing(state, true, true);
}

} // namespace

BENCHMARK(BM_AnimationRepaint)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AnimationPlayingTick)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EngineAnimationRepaint)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EngineAnimationPlayingTick)->Unit(benchmark::kMicrosecond);
