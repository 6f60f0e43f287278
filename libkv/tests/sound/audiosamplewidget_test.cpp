/*
 * Drives AudioSampleWidget and the SoundWorkspace around it as a user would, with key, mouse and
 * wheel events sent straight to the widget. Events records the widget's signals as short texts, so
 * a test can check which reports came and in what order. Positions in pixels and frames are tied
 * by the zoom factor, in pixels per frame, and the sizes and sample lengths are chosen to give
 * round factors. The playback tests expect a working audio output; one test runs itself again in a
 * child process without one.
 */
#include "support/nullinterface.h"
#include "support/kvtest.h"
#include "support/soundtestdata.h"

#include "kv/sound_editor/soundplayer.h"
#include "kv/sound_editor/widgets/audiosamplewidget.h"
#include "kv/sound_editor/widgets/soundworkspace.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace SoundTest;

namespace {

// What the widget reports, in order.
struct Events
{
    // The lambdas keep a pointer to this object, so it must stay where it was made. Create it
    // after the widget, so that it is destroyed first.
    explicit Events(KV::AudioSampleWidget& w)
    {
        QObject::connect(&w, &KV::AudioSampleWidget::toolChanged, &context,
                         [this](int slot) { list << QStringLiteral("tool %1").arg(slot); });
        QObject::connect(&w, &KV::AudioSampleWidget::stateChanged, &context,
                         [this](KV::SoundSample::State s) { list << QStringLiteral("state %1").arg(int(s)); });
        QObject::connect(&w, &KV::AudioSampleWidget::currentSampleChanged, &context,
                         [this](unsigned f) { list << QStringLiteral("at %1").arg(f); });
    }
    // Empties the list, so the next check sees just the reports made since this one.
    QStringList take() { return std::exchange(list, QStringList()); }
    QStringList list;
    QObject context; // disconnects when the events go, before the widget's last report
};

// sendEvent() delivers at once and to this widget, so neither keyboard focus nor a running event
// loop is needed.
void key(QWidget& w, int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool press = true)
{
    QKeyEvent event(press ? QEvent::KeyPress : QEvent::KeyRelease, k, modifiers);
    QApplication::sendEvent(&w, &event);
}

void mouse(QWidget& w, QEvent::Type type, QPoint at)
{
    // Follows what Qt reports: a move has no button of its own but the left one held, and a
    // release no longer holds the button it names.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(&w, &event);
}

struct Widget
{
    // The default width of 441 gives a factor of 441 / 44100 = 0.01 for a sound of 44100 frames,
    // which the drag and zoom tests rely on.
    explicit Widget(const KV::SoundSample& sample, QSize size = QSize(441, 230))
    {
        w.resize(size);
        w.show(); // a hidden widget gets its size only when shown
        w.data().setSample(sample);
    }
    KV::AudioSampleWidget w;
};

} // namespace

TEST(AudioSampleWidget, PlayingTakesTheSelectionToolFirst)
{
    Widget t(sine(1, 22050, 22050));
    Events events(t.w);
    t.w.setCurrentTool(7);
    // Slot 7 is not accepted as it stands; the tool is 6 afterwards.
    EXPECT_EQ(t.w.currentTool(), 6);
    t.w.setCurrentTool(KV::AudioSampleWidget::ZoomSlot);
    // Setting the tool from code sends no report. The widget reports the changes it makes itself,
    // such as the one play() causes next.
    EXPECT_TRUE(events.take().isEmpty());
    t.w.play(false);
    // The tool changes before the states do. play() reports state 3 on its way and ends in state
    // 0, which is Playing.
    EXPECT_EQ(events.take(), (QStringList{"tool 2", "state 3", "state 0"}));
    EXPECT_EQ(t.w.currentState(), KV::SoundSample::Playing);
    t.w.pause();
    EXPECT_EQ(t.w.currentState(), KV::SoundSample::Paused);
    t.w.play(true);
    // pause() and play(true) give one report each, without another state 3 in between: going on
    // from a pause does not report a stop first.
    EXPECT_EQ(events.take(), (QStringList{"state 2", "state 1"}));
    t.w.stop();
    EXPECT_EQ(t.w.currentState(), KV::SoundSample::Stopped);
    t.w.setVolume(0.25);
    EXPECT_DOUBLE_EQ(t.w.volume(), 0.25);
}

// Without an audio output, play and the position commands touch no sound: nothing
// changes, the tool included, and no OpenAL call fails.
TEST(AudioSampleWidget, WithoutAnAudioOutputNothingPlaysAndNothingChanges)
{
    // The normal run starts this same test in a child process without audio output, judges the
    // child's result and returns. Just the child gets to the checks below.
    if (!KVTest::withoutAudioOutput()) {
        const KVTest::ChildRun run = KVTest::runWithoutAudioOutput(QStringLiteral("AudioSampleWidget.WithoutAnAudioOutput*"));
        EXPECT_TRUE(run.passed) << run.errors.toStdString();
        EXPECT_FALSE(run.errors.contains(QLatin1String("OpenAL call failed"))) << run.errors.toStdString();
        return;
    }
    ASSERT_FALSE(KV::SoundPlayer::outputAvailable());
    Widget t(sine(2, 22050, 22050));
    // Another tool than the selection tool, so that a switch made by play() would show.
    t.w.setCurrentTool(KV::AudioSampleWidget::PanSlot);
    Events events(t.w);
    t.w.setVolume(0.5);
    t.w.play(false);
    t.w.play(true);
    t.w.resume();
    t.w.setCurrentSample(100);
    // Painting reads the play position as well, so it is exercised along with the commands.
    t.w.grab();
    // Not even the position command may report anything, because the position did not change.
    EXPECT_TRUE(events.take().isEmpty());
    EXPECT_EQ(t.w.currentTool(), int(KV::AudioSampleWidget::PanSlot));
    EXPECT_EQ(t.w.currentState(), KV::SoundSample::Stopped);
    EXPECT_DOUBLE_EQ(t.w.volume(), 0.5);
}

TEST(AudioSampleWidget, BeforeAnythingPlayedItIsStoppedAtFullVolumeAndKeepsAVolumeSet)
{
    // With an empty sample nothing has been loaded for playing, so pause() and stop() must cope
    // with having no sound.
    Widget t(KV::SoundSample{});
    EXPECT_EQ(t.w.currentState(), KV::SoundSample::Stopped);
    EXPECT_DOUBLE_EQ(t.w.volume(), 1.0);
    EXPECT_EQ(t.w.currentSample(), 0u);
    t.w.pause();
    t.w.stop();
    EXPECT_EQ(t.w.currentState(), KV::SoundSample::Stopped);
    // The volume is set before there is a sound to play. It has to be remembered and must still
    // hold once play() has started one.
    t.w.setVolume(0.5);
    t.w.data().setSample(sine(1, 22050, 22050));
    t.w.play(false);
    EXPECT_EQ(t.w.currentState(), KV::SoundSample::Playing);
    EXPECT_DOUBLE_EQ(t.w.volume(), 0.5);
}

TEST(AudioSampleWidget, PlayPositionStaysInTheSound)
{
    Widget t(sine(2, 22050, 1000));
    Events events(t.w);
    // Setting a position in a stopped sound leaves it Paused there.
    t.w.setCurrentSample(500);
    EXPECT_EQ(t.w.currentSample(), 500u);
    EXPECT_EQ(t.w.currentState(), KV::SoundSample::Paused);
    t.w.setCurrentSample(5000);
    // The last of 1000 frames is 999, which is the limit for the arrow keys as well as for
    // setCurrentSample().
    EXPECT_EQ(t.w.currentSample(), 999u);
    key(t.w, Qt::Key_Right);
    EXPECT_EQ(t.w.currentSample(), 999u);
    key(t.w, Qt::Key_Left);
    EXPECT_EQ(t.w.currentSample(), 998u);
    t.w.setCurrentSample(0);
    key(t.w, Qt::Key_Left);
    EXPECT_EQ(t.w.currentSample(), 0u);
    EXPECT_EQ(t.w.currentState(), KV::SoundSample::Paused);
    // Six commands give six reports, even the two key presses that could not move any further. The
    // change to Paused is not reported as a state.
    EXPECT_EQ(events.take(), (QStringList{"at 500", "at 999", "at 999", "at 998", "at 0", "at 0"}));
}

TEST(AudioSampleWidget, BandsShareTheHeight)
{
    Widget stereo(sine(2, 22050, 100));
    // Two bands of 105 take 210 of the 230 pixels of the widget's height.
    EXPECT_EQ(stereo.w.bandHeight(), 105u);
    Widget many(ramp(10, 16, 22050, 100));
    Widget eight(ramp(8, 16, 22050, 100));
    EXPECT_EQ(many.w.bandHeight(), eight.w.bandHeight());
    // Eight bands of 30 need 240 pixels, more than the widget has, so the height is no longer
    // simply divided; ten channels get the same 30.
    EXPECT_EQ(eight.w.bandHeight(), 30u);
    // a new sample with other channels is laid out for them
    stereo.w.data().setSample(ramp(8, 16, 22050, 100));
    EXPECT_EQ(stereo.w.bandHeight(), 30u);
}

TEST(AudioSampleWidget, DeleteRemovesTheSelectionInOneStep)
{
    Widget t(sine(1, 22050, 1000));
    t.w.data().select(10, 20);
    key(t.w, Qt::Key_Delete);
    EXPECT_EQ(t.w.data().sample().info.numSamples, 990u);
    EXPECT_EQ(t.w.data().undoStack()->count(), 1);
    // The selected frames are gone, so the selection goes back to the start instead of pointing at
    // what followed them.
    EXPECT_EQ(t.w.data().selectionEnd(), 0u);
    t.w.data().select(30, 30);
    // An insertion point has no frames to delete: the sample and the undo stack stay the same, but
    // the selection still returns to 0.
    key(t.w, Qt::Key_Delete);
    EXPECT_EQ(t.w.data().sample().info.numSamples, 990u);
    EXPECT_EQ(t.w.data().undoStack()->count(), 1);
    EXPECT_EQ(t.w.data().selectionStart(), 0u);
}

TEST(AudioSampleWidget, ControlPansForAWhile)
{
    Widget t(sine(1, 22050, 1000));
    Events events(t.w);
    t.w.setCurrentTool(KV::AudioSampleWidget::SelectSlot);
    // as the window system sends them: the state before the key, which Qt turns around
    key(t.w, Qt::Key_Control, Qt::NoModifier);
    // Tool 0 pans while Control is held. The tool from before, 2, has to come back on release, and
    // both changes are reported.
    EXPECT_EQ(t.w.currentTool(), 0);
    EXPECT_EQ(t.w.cursor().shape(), Qt::OpenHandCursor);
    key(t.w, Qt::Key_Control, Qt::ControlModifier, false);
    EXPECT_EQ(t.w.currentTool(), 2);
    EXPECT_EQ(events.take(), (QStringList{"tool 0", "tool 2"}));
}

TEST(AudioSampleWidget, DraggingThePlayCursorMovesThePosition)
{
    Widget t(sine(1, 44100, 44100)); // fitted: 0.01 pixels a frame
    t.w.setCurrentTool(KV::AudioSampleWidget::SelectSlot);
    t.w.setCurrentSample(10000);
    // Frame 10000 lies at pixel 100. The press is 2 pixels beside it and still takes hold of the
    // cursor.
    mouse(t.w, QEvent::MouseButtonPress, QPoint(102, 100));
    EXPECT_EQ(t.w.cursor().shape(), Qt::SizeHorCursor);
    mouse(t.w, QEvent::MouseMove, QPoint(200, 100));
    // 200 / 0.01 = 20000: the cursor goes to the mouse itself, and the 2 pixels between them at
    // the press are not carried along.
    EXPECT_EQ(t.w.currentSample(), 20000u);
    mouse(t.w, QEvent::MouseButtonRelease, QPoint(200, 100));
    EXPECT_EQ(t.w.cursor().shape(), Qt::ArrowCursor);
    // Moving the cursor must not select anything on the way.
    EXPECT_EQ(t.w.data().selectionStart(), t.w.data().selectionEnd());

    // away from the cursor the tool selects
    mouse(t.w, QEvent::MouseButtonPress, QPoint(300, 100));
    QMouseEvent drag(QEvent::MouseMove, QPoint(350, 100), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&t.w, &drag);
    mouse(t.w, QEvent::MouseButtonRelease, QPoint(350, 100));
    // Pixels 300 and 350 at 0.01 pixels a frame are frames 30000 and 35000. The play position
    // stays at 20000.
    EXPECT_EQ(t.w.data().selectionStart(), 30000u);
    EXPECT_EQ(t.w.data().selectionEnd(), 35000u);
    EXPECT_EQ(t.w.currentSample(), 20000u);
}

TEST(AudioSampleWidget, ZoomLimits)
{
    Widget t(sine(1, 44100, 44100));
    EXPECT_DOUBLE_EQ(t.w.zoomFactor(), 0.01);
    // Five steps are enough to run into the lower limit. Half the width is 220.5 pixels, and 220.5
    // / 44100 = 0.005.
    for (int i = 0; i < 5; ++i) {
        QWheelEvent out(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                        Qt::NoScrollPhase, false);
        QApplication::sendEvent(&t.w, &out);
    }
    EXPECT_DOUBLE_EQ(t.w.zoomFactor(), 0.005); // the sound fills half the width
    // The upper limit is 32 pixels a frame, whatever the length of the sound here.
    t.w.setZoomFactor(100);
    EXPECT_DOUBLE_EQ(t.w.zoomFactor(), 32);
    t.w.zoomFitScreen();
    EXPECT_DOUBLE_EQ(t.w.zoomFactor(), 0.01);

    // nothing to fit: no division by a frame count of 0
    Widget empty(KV::SoundSample{});
    empty.w.zoomFitScreen();
    empty.w.setZoomFactor(0.5);
    // Without frames there is no lower limit to work out, and the factor is taken as given.
    EXPECT_DOUBLE_EQ(empty.w.zoomFactor(), 0.5);
}

TEST(AudioSampleWidget, PaintsTheWaveform)
{
    Widget t(sine(2, 22050, 22050), QSize(600, 300));
    t.w.setForegroundColor(QColor(30, 140, 70));
    // The selection and the play cursor are set so that they are painted along with the curve.
    t.w.data().select(5000, 9000);
    t.w.setCurrentSample(15000);
    const QImage image = t.w.grab().toImage();
    // The picture is saved just when the variable is set; the result of the test does not depend
    // on it.
    if (!qEnvironmentVariableIsEmpty("KV_SCREENSHOT_DIR"))
        image.save(qEnvironmentVariable("KV_SCREENSHOT_DIR") + QStringLiteral("/sound-widget.png"));
    // Counts pixels of exactly the curve's colour, so blended edges do not add to it. The top 30
    // rows are left out. More than 600 matches means over one for each column of a 600 pixel wide
    // image.
    int curve = 0;
    for (int y = 30; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            curve += image.pixelColor(x, y) == QColor(30, 140, 70);
    EXPECT_GT(curve, 600);
}

TEST(SoundWorkspace, ZoomSteps)
{
    KVTest::NullInterface iface;
    KV::SoundWorkspace workspace(iface);
    // The cast is unchecked and relies on the workspace's widget being an AudioSampleWidget.
    auto* widget = static_cast<KV::AudioSampleWidget*>(workspace.widget());
    widget->resize(800, 300);
    widget->show();
    // A million frames in 800 pixels fit at 0.0008, so the least zoom is half of that, 0.0004.
    workspace.setSound(sine(1, 44100, 1000000));
    struct Case
    {
        double from;
        bool in;
        double to;
    };
    // Zooming goes to the next level rather than multiplying: 0.05 goes up by a hundredth, 0.3
    // lies between the levels 0.25 and 0.5, and from 1.0 on the levels here are whole numbers, up
    // to 32.
    const Case cases[] = {
        {0.3, true, 0.5},   {1.0, true, 2.0},  {0.05, true, 0.06}, {0.3, false, 0.25},
        {2.5, false, 2.0},  {0.001, false, 0.0004}, // 0, then the least zoom: half the width
        {31.5, true, 32},
    };
    for (const Case& c : cases) {
        widget->setZoomFactor(c.from);
        c.in ? workspace.zoomIn() : workspace.zoomOut();
        // Levels such as 0.06 have no exact binary value, hence the small tolerance.
        EXPECT_NEAR(widget->zoomFactor(), c.to, 1e-12) << c.from << (c.in ? " in" : " out");
    }
    workspace.zoomActual();
    EXPECT_EQ(widget->zoomFactor(), 1.0);
    EXPECT_STREQ(workspace.name(), "sound");
}

TEST(SoundWorkspace, EditsUndoAndTheCleanState)
{
    KVTest::NullInterface iface;
    KV::SoundWorkspace workspace(iface);
    QList<unsigned> frames;
    QObject::connect(&workspace, &KV::SoundWorkspace::sampleChanged,
                     [&frames](const KV::SampleInfo& info) { frames << info.numSamples; });
    QList<QPair<unsigned, unsigned>> selections;
    QObject::connect(&workspace, &KV::SoundWorkspace::selectionChanged,
                     [&selections](unsigned a, unsigned b) { selections << qMakePair(a, b); });
    const KV::SoundSample original = ramp(1, 16, 8000, 100);
    workspace.setSound(original);
    EXPECT_EQ(frames, QList<unsigned>{100});
    // Loading a sound announces the selection once, reset to 0.
    EXPECT_EQ(selections, (QList<QPair<unsigned, unsigned>>{{0, 0}}));
    EXPECT_FALSE(workspace.isEdited());
    EXPECT_FALSE(workspace.isModified());

    workspace.select(30, 10);
    EXPECT_EQ(workspace.selectionStart(), 30u);
    EXPECT_EQ(workspace.selectionEnd(), 10u);
    unsigned from, to;
    workspace.selection(from, to);
    EXPECT_EQ(from, 10u);
    EXPECT_EQ(to, 30u);
    // Frames 10 to 30 of 2 bytes each are 40 bytes starting at byte 20.
    EXPECT_TRUE(workspace.selectedSamples() == original.data.mid(20, 40));
    // Three bytes are not a whole number of 2-byte frames and are refused, while the empty data on
    // the next line deletes the 20 selected frames.
    EXPECT_FALSE(workspace.changeSelectedSamples(QByteArray(3, 'x')));
    ASSERT_TRUE(workspace.changeSelectedSamples(QByteArray()));
    EXPECT_TRUE(workspace.isEdited());
    EXPECT_TRUE(workspace.isModified());
    // Marks the present state as the unmodified one. The sound still counts as edited, since its
    // undo step remains.
    workspace.resetModification();
    EXPECT_FALSE(workspace.isModified());
    EXPECT_TRUE(workspace.isEdited());
    workspace.undo();
    // Undo leaves the state that was marked, so the sound is modified again although its data
    // equals the original.
    EXPECT_TRUE(workspace.isModified());
    EXPECT_TRUE(workspace.sound().data == original.data);
    workspace.redo();
    workspace.redo(); // nothing left to redo: the sample is still announced
    // In order: loading, deleting, undo, redo and the second redo.
    EXPECT_EQ(frames, (QList<unsigned>{100, 80, 100, 80, 80}));

    workspace.setCurrentTool(3);
    EXPECT_EQ(workspace.currentTool(), 3);
    // play() switches to the selection tool through the workspace too, here from tool 3 to tool 2.
    workspace.play(false);
    EXPECT_EQ(workspace.currentTool(), 2);
    workspace.stop();
    EXPECT_EQ(workspace.currentState(), KV::SoundSample::Stopped);
}
