#include "soundeditor/soundrig.h"

#include "media/msound.h"
#include "media/msounds.h"
#include "support/registeredextensions.h"

#include "kv/core/regexp.h"
#include "kv/extension/soundeffectextension.h"
#include "kv/sound_editor/resample.h"
#include "kv/widgets/menu.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QSlider>
#include <QSpinBox>
#include <QtEndian>

#include <gtest/gtest.h>

using SoundEditorTest::ramp;
using SoundEditorTest::SoundRig;

namespace {

QList<int> values16(const QByteArray& bytes)
{
    QList<int> out;
    for (int i = 0; i + 1 < bytes.size(); i += 2)
        out << qFromLittleEndian<qint16>(bytes.constData() + i);
    return out;
}

KV::SoundSample constant16(int value, unsigned frames)
{
    KV::SoundSample sample = ramp(1, 16, 8000, frames);
    for (unsigned i = 0; i < frames; ++i)
        qToLittleEndian<qint16>(qint16(value), sample.data.data() + 2 * i);
    return sample;
}

void setClipboard(const QString& type, const QByteArray& bytes)
{
    auto* mime = new QMimeData;
    mime->setData(type, bytes);
    QApplication::clipboard()->setMimeData(mime);
}

// Reverses the bytes it is given and notes what it saw.
class ReverseEffect : public KV::SoundEffectExtension
{
public:
    const char* extension() const override { return "Reverse bytes"; }
    void release() override {}
    bool apply(KV::SampleInfo& info, QByteArray& data) override
    {
        seen = info;
        std::reverse(data.begin(), data.end());
        return true;
    }

    KV::SampleInfo seen;
};

} // namespace

// Fill silence writes the silent value of the width; each edit is one step that undoes to
// the exact bytes; an empty selection changes nothing.
TEST(SoundEdits, SilenceByWidthIsOneUndoStep)
{
    struct Case
    {
        quint16 bits;
        char silent;
    };
    for (const Case& c : {Case{8, char(0x80)}, Case{16, char(0)}}) {
        SoundRig rig;
        rig.bind({ramp(2, c.bits, 11025, 40)});
        const QByteArray original = rig.shownBytes();
        rig.action("snd_fill_silence")->trigger();
        EXPECT_FALSE(rig.workspace.isEdited()) << "nothing selected";
        rig.workspace.select(30, 10);
        rig.action("snd_fill_silence")->trigger();
        const int frame = 2 * c.bits / 8;
        const QByteArray shown = rig.shownBytes();
        EXPECT_EQ(shown.mid(10 * frame, 20 * frame), QByteArray(20 * frame, c.silent)) << c.bits;
        EXPECT_EQ(shown.left(10 * frame), original.left(10 * frame));
        EXPECT_EQ(shown.mid(30 * frame), original.mid(30 * frame));
        rig.editor->undo();
        EXPECT_EQ(rig.shownBytes(), original) << c.bits;
        EXPECT_EQ(rig.list()->at(0)->sampleData(), original) << "edits stay in the waveform until saved";
    }
}

// A fade over five frames scales them by 0, 0.25, 0.5, 0.75 and 1 (the reverse for a fade
// out) in one step; one frame has no slope and stays as it is.
TEST(SoundEdits, FadesScaleLinearlyInOneStep)
{
    SoundRig rig;
    rig.bind({constant16(1000, 9)});
    const QByteArray original = rig.shownBytes();
    rig.workspace.select(2, 7);
    rig.action("snd_fade_in")->trigger();
    EXPECT_EQ(values16(rig.shownBytes()), (QList<int>{1000, 1000, 0, 250, 500, 750, 1000, 1000, 1000}));
    rig.editor->undo();
    EXPECT_EQ(rig.shownBytes(), original);
    rig.workspace.select(2, 7);
    rig.action("snd_fade_out")->trigger();
    EXPECT_EQ(values16(rig.shownBytes()), (QList<int>{1000, 1000, 1000, 750, 500, 250, 0, 1000, 1000}));
    rig.editor->undo();
    EXPECT_EQ(rig.shownBytes(), original);
    EXPECT_FALSE(rig.workspace.isModified());

    rig.workspace.select(4, 5);
    rig.action("snd_fade_in")->trigger();
    rig.action("snd_fade_out")->trigger();
    EXPECT_EQ(rig.shownBytes(), original);
    EXPECT_FALSE(rig.workspace.isModified());
}

// Remove selected cuts the frames in one step and leaves the cursor at the cut; select all
// and none span the sound and nothing.
TEST(SoundEdits, RemoveAndSelectionCommands)
{
    SoundRig rig;
    rig.bind({ramp(1, 8, 8000, 50)});
    const QByteArray original = rig.shownBytes();
    rig.workspace.select(40, 20);
    rig.action("snd_remove_selection")->trigger();
    EXPECT_EQ(rig.shownBytes(), original.left(20) + original.mid(40));
    EXPECT_EQ(rig.workspace.selectionStart(), 20u);
    EXPECT_EQ(rig.workspace.selectionEnd(), 20u);
    rig.editor->undo();
    EXPECT_EQ(rig.shownBytes(), original);
    rig.action("snd_select_all")->trigger();
    EXPECT_EQ(rig.workspace.selectedSamples(), original);
    EXPECT_EQ(rig.ui.widget<QSpinBox>("snd_sel_end")->value(), 50);
    rig.action("snd_select_none")->trigger();
    EXPECT_TRUE(rig.workspace.selectedSamples().isEmpty());
}

// Copy names the format in the clipboard type; a paste into another format converts first,
// replaces the selection in one step and selects what it pasted.
TEST(SoundEdits, ClipboardCarriesTheFormatAndConverts)
{
    SoundRig rig;
    const KV::SoundSample source = ramp(1, 16, 22050, 200);
    const KV::SoundSample target = ramp(2, 8, 11025, 60);
    rig.bind({source, target});
    rig.workspace.select(0, 100);
    rig.editor->copy();
    const QMimeData* copied = QApplication::clipboard()->mimeData();
    ASSERT_EQ(copied->formats(), QStringList{"audio/pcm;precision=16;channels=1;frequency=22050"});
    EXPECT_EQ(copied->data(copied->formats().first()), source.data.left(200));

    rig.select(1);
    rig.workspace.select(10, 20);
    rig.editor->paste();
    KV::SoundSample expected;
    expected.info = source.info;
    expected.info.numSamples = 100;
    expected.data = source.data.left(200);
    ASSERT_TRUE(KV::resampleSound(expected, target.info));
    const unsigned pasted = unsigned(expected.data.size()) / 2;
    EXPECT_EQ(rig.shownBytes(), target.data.left(20) + expected.data + target.data.mid(40));
    EXPECT_EQ(rig.workspace.selectionStart(), 10u);
    EXPECT_EQ(rig.workspace.selectionEnd(), 10 + pasted);
    rig.editor->undo();
    EXPECT_EQ(rig.shownBytes(), target.data);

    // Cut: one step that removes what it copied; a paste back restores the bytes.
    rig.workspace.select(5, 15);
    rig.editor->cut();
    EXPECT_EQ(rig.shownBytes(), target.data.left(10) + target.data.mid(30));
    rig.editor->paste();
    EXPECT_EQ(rig.shownBytes(), target.data);
    rig.editor->undo();
    rig.editor->undo();
    EXPECT_EQ(rig.shownBytes(), target.data);
    EXPECT_FALSE(rig.workspace.isModified());
}

// The parameters may come in any order; too few parts, a zero parameter, empty data or
// more than one format paste nothing.
TEST(SoundEdits, ClipboardTypesThatPasteAndThatDoNot)
{
    SoundRig rig;
    rig.bind({ramp(1, 8, 8000, 20)});
    const QByteArray original = rig.shownBytes();
    rig.workspace.select(5, 5);
    setClipboard(QStringLiteral("audio/pcm;frequency=8000;precision=8;channels=1"), QByteArray(3, 'x'));
    rig.editor->paste();
    EXPECT_EQ(rig.shownBytes(), original.left(5) + "xxx" + original.mid(5));
    EXPECT_EQ(rig.workspace.selectionEnd(), 8u);
    rig.editor->undo();

    const char* refused[] = {"audio/pcm;precision=8;channels=1", "audio/pcm;precision=8;channels=0;frequency=8000",
                             "audio/PCM;precision=8;channels=1;frequency=8000",
                             "audio/pcm;Precision=8;channels=1;frequency=8000;"};
    for (const char* type : refused) {
        setClipboard(QLatin1String(type), QByteArray(3, 'x'));
        rig.editor->paste();
        EXPECT_EQ(rig.shownBytes(), original) << type;
    }
    setClipboard(QStringLiteral("audio/pcm;precision=8;channels=1;frequency=8000"), QByteArray());
    rig.editor->paste();
    auto* two = new QMimeData;
    two->setData(QStringLiteral("audio/pcm;precision=8;channels=1;frequency=8000"), "xx");
    two->setText(QStringLiteral("xx"));
    QApplication::clipboard()->setMimeData(two);
    rig.editor->paste();
    EXPECT_EQ(rig.shownBytes(), original);
    EXPECT_FALSE(rig.workspace.isModified());
}

// Each playback action is checked exactly while its state holds, a second click repeats
// it, and stop puts the current-sample box back to 0.
TEST(SoundEdits, PlaybackActionsFollowTheState)
{
    SoundRig rig;
    rig.bind({ramp(1, 16, 8000, 8000)});
    QAction* loop = rig.action("snd_play_loop");
    loop->trigger();
    EXPECT_TRUE(loop->isChecked());
    for (const char* other : {"snd_play", "snd_pause", "snd_stop"})
        EXPECT_FALSE(rig.action(other)->isChecked()) << other;
    loop->trigger();
    EXPECT_TRUE(loop->isChecked());
    EXPECT_EQ(rig.workspace.currentState(), KV::SoundSample::Looping);
    EXPECT_EQ(rig.ui.status.value(2), QStringLiteral("Status: Playing"));
    rig.action("snd_pause")->trigger();
    EXPECT_TRUE(rig.action("snd_pause")->isChecked());
    EXPECT_FALSE(loop->isChecked());
    EXPECT_EQ(rig.ui.status.value(2), QStringLiteral("Status: Paused"));

    auto* current = rig.ui.widget<QSpinBox>("snd_curr_sample");
    current->setValue(4000);
    EXPECT_EQ(rig.workspace.currentSample(), 4000u);
    rig.action("snd_stop")->trigger();
    EXPECT_TRUE(rig.action("snd_stop")->isChecked());
    EXPECT_EQ(current->value(), 0);
    EXPECT_EQ(rig.ui.status.value(2), QStringLiteral("Status: Stopped"));

    auto* volume = rig.ui.widget<QSlider>("snd_volume");
    volume->setValue(40);
    EXPECT_NEAR(rig.workspace.volume(), 0.4, 1e-6);
    EXPECT_EQ(rig.ui.options.value(QStringLiteral("snd_volume")).toInt(), 40);
}

// The spin boxes select and move the cursor; a value the workspace clamps comes back into
// the box; the status texts show frames and seconds.
TEST(SoundEdits, SpinBoxesAndStatusTexts)
{
    SoundRig rig;
    rig.bind({ramp(1, 16, 8000, 4000)});
    auto* start = rig.ui.widget<QSpinBox>("snd_sel_start");
    auto* end = rig.ui.widget<QSpinBox>("snd_sel_end");
    end->setValue(2000);
    start->setValue(1000);
    EXPECT_EQ(rig.workspace.selectionStart(), 1000u);
    EXPECT_EQ(rig.workspace.selectionEnd(), 2000u);
    EXPECT_EQ(rig.ui.status.value(0), QStringLiteral("Sample: 0/4000, Selection: 1000/2000"));
    EXPECT_EQ(rig.ui.status.value(1), QStringLiteral("Time: 0.000/0.500s, Selection: 0.125/0.250s"));
    start->setValue(9000);
    EXPECT_EQ(start->value(), int(rig.workspace.selectionStart()));
    EXPECT_LT(start->value(), 9000);
    auto* current = rig.ui.widget<QSpinBox>("snd_curr_sample");
    current->setValue(70000);
    EXPECT_EQ(current->value(), 3999);

    rig.bind({});
    EXPECT_EQ(rig.ui.status.value(0), QStringLiteral("Sample: ---/---"));
    EXPECT_EQ(rig.ui.status.value(1), QStringLiteral("Time: ---/---"));
}

// Find selects the first hit's sound; an empty pattern finds nothing. Replace fills the
// captured groups into the identifiers.
TEST(SoundEdits, FindAndReplaceIdentifiers)
{
    SoundRig rig;
    QList<KV::SoundSample> samples;
    for (int i = 0; i < 5; ++i)
        samples << ramp(1, 8, 8000, 10 + unsigned(i));
    rig.bind(samples);
    rig.list()->at(3)->setItem(KV::SubItem{3, 7});
    const auto hits = rig.editor->find(KV::RegExp(QStringLiteral("(\\d+),(\\d+)")), 0);
    ASSERT_FALSE(hits.isEmpty());
    EXPECT_EQ(rig.bar()->value(), int(hits.first().line));
    EXPECT_TRUE(rig.editor->find(KV::RegExp(QString()), 0).isEmpty());

    const auto three = rig.editor->find(KV::RegExp(QStringLiteral("^(3),(\\d+)$")), 0);
    ASSERT_EQ(three.size(), 1);
    EXPECT_EQ(three.first().line, 3u);
    EXPECT_EQ(rig.editor->currentSound(), rig.list()->at(3));
    rig.editor->replace(three, QStringLiteral("%2,%1"));
    EXPECT_EQ(rig.list()->at(3)->item(), (KV::SubItem{7, 3}));
}

// An effect from the Effects menu gets the selected frames, or every frame without a
// selection, in one step.
TEST(SoundEdits, EffectsApplyToTheSelectionOrEverything)
{
    ReverseEffect effect;
    const KVTest::RegisteredExtensions registered({&effect});
    {
        SoundRig rig;
        QAction* entry = nullptr;
        for (QAction* action : rig.ui.menu("sounds")->actions())
            if (action->menu() && !action->menu()->actions().isEmpty()
                && action->menu()->actions().first()->text() == QLatin1String("Reverse bytes"))
                entry = action->menu()->actions().first();
        ASSERT_NE(entry, nullptr);
        rig.bind({ramp(1, 8, 11025, 10)});
        const QByteArray original = rig.shownBytes();
        rig.workspace.select(2, 6);
        entry->trigger();
        EXPECT_EQ(effect.seen.numSamples, 4u);
        EXPECT_EQ(effect.seen.rate, 11025u);
        QByteArray middle = original.mid(2, 4);
        std::reverse(middle.begin(), middle.end());
        EXPECT_EQ(rig.shownBytes(), original.left(2) + middle + original.mid(6));
        EXPECT_EQ(rig.workspace.selectionEnd(), 6u);
        rig.editor->undo();
        rig.workspace.select(0, 0);
        entry->trigger();
        EXPECT_EQ(effect.seen.numSamples, 10u);
        QByteArray all = original;
        std::reverse(all.begin(), all.end());
        EXPECT_EQ(rig.shownBytes(), all);
        EXPECT_EQ(rig.workspace.selectionEnd(), 0u);
    }
}
