/*
 * Drives the sound editor through its named actions, controls and signals and checks that menu,
 * panel, list and waveform stay in step. Each test sets up its own SoundRig and hands it generated
 * sounds with bind(), which puts the first one into the workspace. Selecting another sound
 * replaces the workspace's content, so unsaved edits, the playback state and undo all hinge on
 * that moment. An edit reaches the list only through snd_save_changes.
 */
#include "soundeditor/soundrig.h"

#include "media/msound.h"
#include "media/msounds.h"

#include "kv/sound_editor/widgets/audiosamplewidget.h"
#include "kv/widgets/menu.h"
#include "support/kvtest.h"

#include <QLabel>
#include <QSignalSpy>
#include <QSpinBox>

#include <gtest/gtest.h>

using SoundEditorTest::ModalAnswers;
using SoundEditorTest::ramp;
using SoundEditorTest::SoundRig;

namespace {

// The menu as names: actions by object name, "-" for a separator, "[title]" for a submenu
// with its entries.
QStringList entries(const QMenu* menu)
{
    QStringList names;
    // Calls itself for submenus, so nested menus give nested brackets. The brackets hold only the
    // entries' names, not the submenu's title: the selection submenu becomes "[snd_select_all
    // snd_select_none]".
    for (const QAction* action : menu->actions()) {
        if (action->isSeparator())
            names << QStringLiteral("-");
        else if (action->menu())
            names << QLatin1Char('[') + entries(action->menu()).join(QLatin1Char(' ')) + QLatin1Char(']');
        else
            names << action->objectName();
    }
    return names;
}

} // namespace

// The derived editor finds its neighbours in this menu by name, so names and order count.
TEST(SoundEditor, MenuOrderIdentityAndPanelControls)
{
    SoundRig rig;
    EXPECT_EQ(entries(rig.ui.menu("sounds")),
              (QStringList{"snd_add", "snd_delete", "snd_duplicate", "snd_open_sample", "snd_save_sample",
                           "snd_resample", "snd_play", "snd_play_loop", "snd_pause", "snd_stop", "-",
                           "[snd_select_all snd_select_none]", "snd_remove_selection", "snd_fill_silence",
                           "snd_fade_in", "snd_fade_out", "-", "snd_save_changes", "snd_discard_changes", "-",
                           "snd_import_proj"}));
    EXPECT_STREQ(rig.editor->name(), "sounds");
    EXPECT_EQ(rig.editor->canEditFileType(), 2);
    EXPECT_EQ(rig.editor->areas(), 7u);
    QAction* switcher = rig.editor->action();
    EXPECT_EQ(switcher, rig.ui.actions.value(QStringLiteral("editor_snd")));

    const QStringList panel{"snd_selection", "snd_start_lb",       "snd_sel_start_lb", "snd_sel_start",
                            "snd_end_lb",    "snd_sel_end_lb",     "snd_sel_end",      "snd_curr_sample_lb",
                            "snd_curr_sample", "snd_tool_offset",  "snd_tool_zoom",    "snd_tool_select",
                            "snd_tool_move", "snd_tool_hresize",   "snd_tool_vresize", "snd_tool_draw",
                            "snd_import_proj", "snd_volume",       "snd_sel",          "snd_sel_lb",
                            "snd_info_lb",   "snd_prev",           "snd_next"};
    const QStringList declared = rig.ui.controlNames;
    // Must come before the comparison, since a shorter list would give mid() a negative start.
    ASSERT_GE(declared.size(), panel.size());
    // Only the tail is compared: other controls may be declared earlier, but these 23 have to come
    // last and in this order. With 30 declared names the comparison starts at index 7.
    EXPECT_EQ(declared.mid(declared.size() - panel.size()), panel);
    EXPECT_EQ(rig.ui.widget<QLabel>("snd_sel_start_lb")->text(), QStringLiteral("Selection start:"));
    // The largest int, so the box itself does not cut off positions in long sounds; limiting them
    // is left to the workspace.
    EXPECT_EQ(rig.ui.widget<QSpinBox>("snd_sel_end")->maximum(), 2147483647);
    EXPECT_TRUE(rig.action("snd_tool_offset")->isChecked());
    EXPECT_EQ(rig.workspace.currentTool(), 0);
}

// Without a sound file in the project every action and control is off, Add and Import too;
// a list makes them available again, and the sound-bound ones follow the selection.
TEST(SoundEditor, AvailabilityFollowsTheProjectAndTheSelection)
{
    SoundRig rig;
    // The signal is emitted by hand to stand for a project without a sound file.
    emit rig.editor->visible(false);
    for (const char* name : {"snd_add", "snd_import_proj", "snd_delete", "snd_play", "snd_tool_zoom", "snd_next"})
        EXPECT_FALSE(rig.action(name)->isEnabled()) << name;
    EXPECT_FALSE(rig.bar()->isEnabled());
    emit rig.editor->visible(true);
    EXPECT_TRUE(rig.action("snd_add")->isEnabled());

    // Created after the visibility signals, so it records only what the following bind() calls
    // cause.
    QSignalSpy enabled(rig.editor.get(), &KV::SoundEditor::enabled);
    rig.bind({});
    // The maximum is the last valid index, count - 1, and so -1 for an empty list and 1 for two
    // sounds.
    EXPECT_EQ(rig.bar()->maximum(), -1);
    EXPECT_EQ(rig.editor->currentSound(), nullptr);
    EXPECT_EQ(rig.label("snd_sel_lb"), QStringLiteral("0 / 0"));
    EXPECT_EQ(rig.label("snd_info_lb"),
              QStringLiteral("Channels: ---\nSample rate: ---\nBits per sample: ---\nDuration: ---\nTick count: ---"));
    ASSERT_FALSE(enabled.isEmpty());
    // Only the last signal counts, as a rebind may send more than one on its way to the final
    // state.
    EXPECT_FALSE(enabled.last().at(0).toBool());
    EXPECT_FALSE(rig.action("snd_delete")->isEnabled());
    // Adding needs a list but no current sound, so it stays on where Delete goes off.
    EXPECT_TRUE(rig.action("snd_add")->isEnabled());

    rig.bind({ramp(1, 8, 8000, 10), ramp(1, 8, 8000, 20)});
    EXPECT_TRUE(enabled.last().at(0).toBool());
    EXPECT_TRUE(rig.action("snd_delete")->isEnabled());
    EXPECT_EQ(rig.bar()->maximum(), 1);
    EXPECT_EQ(rig.editor->currentSound(), rig.list()->at(0));
    EXPECT_EQ(rig.label("snd_sel_lb"), QStringLiteral("1 / 2"));
    EXPECT_EQ(rig.shownBytes(), rig.list()->at(0)->sampleData());

    // A file that is no sound list leaves the editor without one.
    rig.editor->setCurrentFile(nullptr);
    EXPECT_EQ(rig.editor->sounds(), nullptr);
    EXPECT_EQ(rig.editor->currentSound(), nullptr);
}

// The information text in its exact form, by format; a rate of 0 has no length.
TEST(SoundEditor, InformationTextByFormat)
{
    struct Case
    {
        quint16 channels;
        quint16 bits;
        quint32 rate;
        unsigned frames;
        const char* text;
    };
    // Ticks are the duration times 60, rounded down: 11025 / 22050 is 0.5 s and 30 ticks, 441000 /
    // 44100 is 10 s and 600. The last case has frames but no rate and must read as 0 seconds.
    const Case cases[] = {
        {1, 16, 22050, 11025,
         "Channels: 1 (Mono)\nSample rate: 22050 Hz\nBits per sample: 16 bits\nDuration: 0.5 seconds\n"
         "Tick count: 30 at 60Hz"},
        {2, 8, 11025, 1000,
         "Channels: 2 (Stereo)\nSample rate: 11025 Hz\nBits per sample: 8 bits\nDuration: 0.0907029 seconds\n"
         "Tick count: 5 at 60Hz"},
        {2, 16, 44100, 441000,
         "Channels: 2 (Stereo)\nSample rate: 44100 Hz\nBits per sample: 16 bits\nDuration: 10 seconds\n"
         "Tick count: 600 at 60Hz"},
        {1, 8, 0, 100,
         "Channels: 1 (Mono)\nSample rate: 0 Hz\nBits per sample: 8 bits\nDuration: 0 seconds\n"
         "Tick count: 0 at 60Hz"},
    };
    QList<KV::SoundSample> samples;
    // Samples are added in the order of the cases, so one index serves both in the loop below.
    for (const Case& c : cases)
        samples << ramp(c.channels, c.bits, c.rate, c.frames);
    SoundRig rig;
    rig.bind(samples);
    for (int i = 0; i < samples.size(); ++i) {
        rig.select(i);
        EXPECT_EQ(rig.label("snd_info_lb"), QLatin1String(cases[i].text)) << i;
        // The total is written into the text, so a new case above needs a new number here.
        EXPECT_EQ(rig.label("snd_sel_lb"), QStringLiteral("%1 / 4").arg(i + 1));
    }
}

// Unsaved waveform edits are confirmed before another sound is shown; saved ones are not.
TEST(SoundEditor, UnsavedEditsAreConfirmedBeforeAnotherSound)
{
    SoundRig rig;
    rig.bind({ramp(1, 8, 8000, 100), ramp(1, 8, 8000, 50)});
    const QByteArray first = rig.shownBytes();
    rig.workspace.select(10, 20);
    rig.action("snd_remove_selection")->trigger();
    // 100 frames less the 10 selected ones.
    ASSERT_EQ(rig.workspace.sound().info.numSamples, 90u);
    {
        // Lives in its own block, so that each answer and the titles it collects belong to one
        // attempt to leave the sound.
        ModalAnswers modal;
        modal.answers << QMessageBox::No;
        rig.select(1);
        ASSERT_EQ(modal.titles, QStringList{"Discard changes?"});
        EXPECT_EQ(modal.texts.first(), QStringLiteral("Do you want to discard the changes made in the current sound?"));
    }
    // A refusal must undo the move completely: the bar goes back to 0, the sound stays current and
    // the edit is still in the waveform.
    EXPECT_EQ(rig.bar()->value(), 0);
    EXPECT_EQ(rig.editor->currentSound(), rig.list()->at(0));
    EXPECT_EQ(rig.workspace.sound().info.numSamples, 90u);
    {
        ModalAnswers modal;
        modal.answers << QMessageBox::Yes;
        rig.select(1);
        EXPECT_EQ(modal.titles.size(), 1);
    }
    EXPECT_EQ(rig.editor->currentSound(), rig.list()->at(1));
    EXPECT_EQ(rig.list()->at(0)->sampleData(), first) << "the dropped edit never reached the sound";

    // Saved into the sound, the edit is no longer asked about.
    rig.workspace.select(0, 5);
    rig.action("snd_remove_selection")->trigger();
    rig.action("snd_save_changes")->trigger();
    // Sound 1 had 50 frames and loses the 5 selected ones; the list now holds the shortened sound.
    EXPECT_EQ(rig.list()->at(1)->sampleInformation().numSamples, 45u);
    // No answer is queued, because no question is expected; a title here would mean that saving
    // left the workspace marked as edited.
    ModalAnswers modal;
    rig.select(0);
    EXPECT_TRUE(modal.titles.isEmpty());
    EXPECT_TRUE(rig.editor->canSwitchOut());
}

// While a selection loads the sound, fields are not writable; afterwards they are.
TEST(SoundEditor, FieldsAreNotWrittenWhileASoundLoads)
{
    SoundRig rig;
    rig.bind({ramp(1, 8, 8000, 10), ramp(1, 8, 8000, 20)});
    // Binding has already shown the first sound and left its entry, so the record is emptied to
    // hold only the selection that follows.
    rig.editor->writableWhileShown.clear();
    rig.select(1);
    // Exactly one entry means that the sound was loaded once; a second load would add another even
    // if fields were locked then too.
    EXPECT_EQ(rig.editor->writableWhileShown, QList<bool>{false});
    EXPECT_TRUE(rig.editor->canChangeFieldValue());
    // The lock also applies to an editor that is not active, even with a sound loaded.
    rig.editor->deactivate();
    EXPECT_FALSE(rig.editor->canChangeFieldValue());
    rig.editor->activate();
}

// A loop goes on with the next sound; a sound played once stops.
TEST(SoundEditor, ALoopKeepsLoopingAcrossSounds)
{
    SoundRig rig;
    // The sounds last 1 s and 0.5 s, which leaves time to look at the state before a sound played
    // once would end by itself.
    rig.bind({ramp(1, 16, 8000, 8000), ramp(1, 16, 8000, 4000)});
    rig.action("snd_play_loop")->trigger();
    ASSERT_EQ(rig.workspace.currentState(), KV::SoundSample::Looping);
    rig.select(1);
    EXPECT_EQ(rig.workspace.currentState(), KV::SoundSample::Looping);
    EXPECT_TRUE(rig.action("snd_play_loop")->isChecked());
    rig.action("snd_play")->trigger();
    ASSERT_EQ(rig.workspace.currentState(), KV::SoundSample::Playing);
    rig.select(0);
    // Unlike the loop, a single playback is not carried over to the newly selected sound, and the
    // checked action has to change with it.
    EXPECT_EQ(rig.workspace.currentState(), KV::SoundSample::Stopped);
    EXPECT_TRUE(rig.action("snd_stop")->isChecked());
}

// Undo takes the waveform's own steps first; without any, the list's, and reloads.
TEST(SoundEditor, UndoRoutesToTheWaveformThenToTheList)
{
    SoundRig rig;
    rig.bind({ramp(1, 8, 8000, 10), ramp(1, 8, 8000, 20)});
    rig.action("snd_duplicate")->trigger();
    ASSERT_EQ(rig.list()->count(), 3u);
    // The copy is inserted behind its source and becomes the current sound, so the waveform edit
    // below works on the copy.
    EXPECT_EQ(rig.bar()->value(), 1);
    rig.workspace.select(2, 4);
    rig.action("snd_remove_selection")->trigger();
    rig.editor->undo();
    EXPECT_EQ(rig.list()->count(), 3u) << "the waveform's step went first";
    // The undo gave back the 2 removed frames of the copy's 10, and the duplication is still in
    // the list.
    EXPECT_EQ(rig.workspace.sound().info.numSamples, 10u);
    rig.editor->setCurrentFile(rig.list()); // loading the sound clears the waveform's steps
    // With no waveform step left, the same command now reaches the list and takes back the
    // duplication.
    rig.editor->undo();
    EXPECT_EQ(rig.list()->count(), 2u);
    // The bar has to follow the list's undo; keeping its old maximum of 2 would let it point past
    // the last sound.
    EXPECT_EQ(rig.bar()->maximum(), 1);
    rig.editor->redo();
    EXPECT_EQ(rig.list()->count(), 3u);
}

// The tool actions drive the workspace's tool, and its own changes check them.
TEST(SoundEditor, ToolsFollowEachOther)
{
    SoundRig rig;
    rig.bind({ramp(1, 16, 8000, 800)});
    rig.action("snd_tool_zoom")->trigger();
    // Tools are numbered in the order of their actions in the panel, from 0 for snd_tool_offset to
    // 6 for snd_tool_draw.
    EXPECT_EQ(rig.workspace.currentTool(), 1);
    rig.action("snd_tool_draw")->trigger();
    EXPECT_EQ(rig.workspace.currentTool(), 6);
    rig.action("snd_play")->trigger(); // playing takes the selection tool
    EXPECT_TRUE(rig.action("snd_tool_select")->isChecked());
    // Only the signal is sent, which tests the way from the workspace to the actions apart from
    // the way back.
    emit rig.workspace.toolChanged(6);
    EXPECT_TRUE(rig.action("snd_tool_draw")->isChecked());
    // 7 lies past the last tool and has no action, so the one checked before stays checked.
    emit rig.workspace.toolChanged(7);
    EXPECT_TRUE(rig.action("snd_tool_draw")->isChecked());
}

// Without an audio output, Play and Play with loop say so once and change nothing.
TEST(SoundEditor, WithoutAnAudioOutputPlaySaysSoOnce)
{
    // The test runs in two processes. The normal one starts a child without audio output, limited
    // to this test by the filter, checks its result and returns; the child finds the condition met
    // and runs the part below.
    if (!KVTest::withoutAudioOutput()) {
        const KVTest::ChildRun run = KVTest::runWithoutAudioOutput(QStringLiteral("SoundEditor.WithoutAnAudioOutput*"));
        EXPECT_TRUE(run.passed) << run.errors.toStdString();
        EXPECT_FALSE(run.errors.contains(QLatin1String("OpenAL call failed"))) << run.errors.toStdString();
        return;
    }
    SoundRig rig;
    rig.bind({ramp(1, 16, 8000, 800)});
    // Successful playing would switch to the selection tool, so a zoom tool that is still checked
    // at the end shows that Play stopped before changing anything.
    rig.action("snd_tool_zoom")->trigger();
    // Three attempts over both actions must lead to a single message, so the notice is shared
    // between them and not given once for each.
    for (const char* name : {"snd_play", "snd_play_loop", "snd_play"}) {
        rig.action(name)->trigger();
        EXPECT_FALSE(rig.action(name)->isChecked()) << name;
    }
    ASSERT_EQ(rig.ui.questions.size(), 1);
    EXPECT_EQ(rig.ui.questions.first().text, QStringLiteral("No audio output is available, so sounds cannot be played."));
    EXPECT_TRUE(rig.action("snd_tool_zoom")->isChecked());
    EXPECT_EQ(rig.workspace.currentTool(), 1);
    EXPECT_EQ(rig.workspace.currentState(), KV::SoundSample::Stopped);
}

// The previous and next actions and navigation move through the list, within its ends.
TEST(SoundEditor, MovingThroughTheList)
{
    SoundRig rig;
    rig.bind({ramp(1, 8, 8000, 10), ramp(1, 8, 8000, 20), ramp(1, 8, 8000, 30)});
    // Already at the first sound, so this must neither wrap round to the last one nor leave the
    // list.
    rig.action("snd_prev")->trigger();
    EXPECT_EQ(rig.bar()->value(), 0);
    rig.action("snd_next")->trigger();
    rig.action("snd_next")->trigger();
    // From index 0 the third step would go to 3, past the end of three sounds, so the bar has to
    // stay at 2.
    rig.action("snd_next")->trigger();
    EXPECT_EQ(rig.bar()->value(), 2);
    EXPECT_EQ(rig.editor->currentSound(), rig.list()->at(2));
    rig.editor->navigateTo(1, 99);
    EXPECT_EQ(rig.editor->currentSound(), rig.list()->at(1));
    // The selection is changed in the list, not through the bar. refreshSound() then has to bring
    // both the bar and the waveform to it, seen here by index 0 and the first sound's 10 frames.
    rig.list()->setSelected(0);
    rig.editor->refreshSound();
    EXPECT_EQ(rig.bar()->value(), 0);
    EXPECT_EQ(rig.workspace.sound().info.numSamples, 10u);
}
