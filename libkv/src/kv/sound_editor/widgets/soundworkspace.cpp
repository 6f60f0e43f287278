/*
 * Puts the workspace interface over a single AudioSampleWidget: playback, tools and zoom go
 * straight to the widget, while the sample, the selection and the undo history go to its
 * AudioData. Changes come back as signals of those two, wired up in the constructor; the sample
 * change passes through SoundWorkspacePrivate, which adds the sample's info. The only arithmetic
 * here picks the next zoom factor on a grid that gets coarser as the zoom grows.
 */
#include "soundworkspace.h"
#include "soundworkspace_p.h"
#include "kv/core/interface.h"
#include "kv/sound_editor/widgets/audiosamplewidget.h"

#include <cmath>

namespace KV {

namespace {

// The step a zoom takes from f: finer the closer the zoom is to 0. Zooming out takes the
// finer step at a boundary, so that a step out and one in come back.
double zoomStep(double f, bool in)
{
    // The margin of 0.00001 lets a factor with a small rounding error still count as the boundary.
    // At 0.25, zooming in takes the step 0.25 and gives 0.5, while zooming out takes 0.05 and
    // gives 0.2.
    const double limits[] = {0.01, 0.1, 0.25, 1.0};
    const double steps[] = {0.001, 0.01, 0.05, 0.25};
    for (int i = 0; i < 4; ++i)
        if (in ? f < limits[i] - 0.00001 : f <= limits[i] + 0.00001)
            return steps[i];
    return 1.0;
}

// The next multiple of the step above f (in) or below it (out).
double zoomed(double f, bool in)
{
    const double step = zoomStep(f, in);
    // How far f lies past the last multiple of the step. For 0.3 and a step of 0.25 that is 0.05,
    // so zooming in adds the missing 0.2 to reach 0.5 and zooming out drops to 0.25.
    double r = std::fmod(f * 100, step * 100) / 100;
    // A factor already on the grid must move a whole step; a rounding leftover taken for a real
    // remainder would make zooming out barely move.
    if (std::abs(r) <= 1e-12)
        r = 0;
    if (in)
        return r == 0 ? f + step : f + (step - r);
    return r == 0 ? f - step : f - r;
}

} // namespace

SoundWorkspacePrivate::SoundWorkspacePrivate(Interface& iface, SoundWorkspace& workspace)
    : iface(iface)
    , workspace(workspace)
    , widget(new AudioSampleWidget)
{
}

SoundWorkspacePrivate::~SoundWorkspacePrivate()
{
    // Created here and deleted here; a widget that was given a parent takes itself out of it when
    // destroyed.
    delete widget;
}

void SoundWorkspacePrivate::sampleChanged()
{
    emit workspace.sampleChanged(widget->data().sample().info);
}

SoundWorkspace::SoundWorkspace(Interface& iface)
    : d(new SoundWorkspacePrivate(iface, *this))
{
    AudioSampleWidget* w = d->widget;
    connect(w, &AudioSampleWidget::toolChanged, this, &SoundWorkspace::toolChanged);
    connect(w, &AudioSampleWidget::stateChanged, this, &SoundWorkspace::stateChanged);
    connect(w, &AudioSampleWidget::currentSampleChanged, this, &SoundWorkspace::currentSampleChanged);
    connect(&w->data(), &AudioData::sampleChanged, d.get(), &SoundWorkspacePrivate::sampleChanged);
    connect(&w->data(), &AudioData::selectionChanged, this, &SoundWorkspace::selectionChanged);
}

SoundWorkspace::~SoundWorkspace()
{
    // The widget's last stateChanged must not reach a workspace half gone.
    disconnect(d->widget, nullptr, this, nullptr);
}

const char* SoundWorkspace::name() const
{
    return "sound";
}

QWidget* SoundWorkspace::widget() const
{
    return d->widget;
}

void SoundWorkspace::reconfig()
{
    d->widget->setForegroundColor(d->iface.color(QStringLiteral("sound_wave")));
}

void SoundWorkspace::retranslate() {}

void SoundWorkspace::release() {}

void SoundWorkspace::setSound(const SoundSample& sample)
{
    d->widget->data().setSample(sample);
}

const SoundSample& SoundWorkspace::sound() const
{
    return d->widget->data().sample();
}

bool SoundWorkspace::isModified() const
{
    return !d->widget->data().undoStack()->isClean();
}

void SoundWorkspace::resetModification()
{
    d->widget->data().undoStack()->setClean();
}

bool SoundWorkspace::isEdited() const
{
    // The count includes undone commands, so after an edit and its undo this stays true although
    // isModified can be false again.
    return d->widget->data().undoStack()->count() > 0;
}

void SoundWorkspace::undo()
{
    AudioData& data = d->widget->data();
    data.undoStack()->undo();
    // Emitted only after the stack has moved, so that SoundWorkspacePrivate::sampleChanged reads
    // the restored sample's info. It goes out even when there was nothing to undo.
    emit data.sampleChanged();
}

void SoundWorkspace::redo()
{
    AudioData& data = d->widget->data();
    data.undoStack()->redo();
    emit data.sampleChanged();
}

void SoundWorkspace::select(unsigned start, unsigned end)
{
    d->widget->data().select(start, end);
}

void SoundWorkspace::selection(unsigned int& from, unsigned int& to) const
{
    d->widget->data().getSelection(from, to);
}

unsigned SoundWorkspace::selectionStart() const
{
    return d->widget->data().selectionStart();
}

unsigned SoundWorkspace::selectionEnd() const
{
    return d->widget->data().selectionEnd();
}

QByteArray SoundWorkspace::selectedSamples() const
{
    return d->widget->data().selectedSamples();
}

bool SoundWorkspace::changeSelectedSamples(const QByteArray& bytes)
{
    return d->widget->data().changeSelectedSamples(bytes);
}

void SoundWorkspace::play(bool loop)
{
    d->widget->play(loop);
}

void SoundWorkspace::pause()
{
    d->widget->pause();
}

void SoundWorkspace::stop()
{
    d->widget->stop();
}

SoundSample::State SoundWorkspace::currentState() const
{
    return d->widget->currentState();
}

double SoundWorkspace::volume() const
{
    return d->widget->volume();
}

void SoundWorkspace::setVolume(double volume)
{
    d->widget->setVolume(volume);
}

unsigned SoundWorkspace::currentSample() const
{
    return d->widget->currentSample();
}

void SoundWorkspace::setCurrentSample(unsigned frame)
{
    d->widget->setCurrentSample(frame);
}

int SoundWorkspace::currentTool() const
{
    return d->widget->currentTool();
}

void SoundWorkspace::setCurrentTool(int slot)
{
    d->widget->setCurrentTool(slot);
}

void SoundWorkspace::zoomActual()
{
    d->widget->setZoomFactor(1.0);
}

void SoundWorkspace::zoomFit()
{
    d->widget->zoomFitScreen();
}

void SoundWorkspace::zoomIn()
{
    // Starts from the widget's present factor, so one that lies off the grid first snaps to it.
    d->widget->setZoomFactor(zoomed(d->widget->zoomFactor(), true));
}

void SoundWorkspace::zoomOut()
{
    d->widget->setZoomFactor(zoomed(d->widget->zoomFactor(), false));
}

} // namespace KV
