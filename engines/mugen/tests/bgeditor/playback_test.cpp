#include "bgeditor/editorrig.h"

#include "bgview/mbackgroundview.h"
#include "stage/mbackgroundeditor.h"

#include <gtest/gtest.h>

namespace {

using BgEditorTest::EditorRig;

// The play, pause and stop actions show the preview's state after every click: a second
// click keeps its action checked, only a playing preview pauses, and stop ends a pause.
TEST(BackgroundPlayback, TheActionsShowThePreviewsState)
{
    EditorRig rig;
    rig.show(QStringLiteral("[BGDef]\nspr = x.sff\n\n[BG a]\ntype = normal\nspriteno = 0, 0\n"));
    const struct
    {
        const char* clicked;
        MBackgroundView::PlaybackState state;
    } steps[] = {
        {"bgs_pause", MBackgroundView::Stop}, {"bgs_play", MBackgroundView::Play},
        {"bgs_play", MBackgroundView::Play},  {"bgs_pause", MBackgroundView::Pause},
        {"bgs_pause", MBackgroundView::Pause}, {"bgs_stop", MBackgroundView::Stop},
        {"bgs_stop", MBackgroundView::Stop},
    };
    const struct
    {
        const char* name;
        MBackgroundView::PlaybackState state;
    } actions[] = {{"bgs_play", MBackgroundView::Play},
                   {"bgs_pause", MBackgroundView::Pause},
                   {"bgs_stop", MBackgroundView::Stop}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.clicked);
        rig.action(step.clicked)->trigger();
        EXPECT_EQ(rig.editor->view().playbackState(), step.state);
        for (const auto& action : actions)
            EXPECT_EQ(rig.action(action.name)->isChecked(), action.state == step.state) << action.name;
    }
}

} // namespace
