/*
 * Carries the editing side of the sound editor: status texts, selection and cursor, volume, sample
 * edits, playback and the clipboard. Values travel both ways between controls and workspace, so
 * code that sets a control raises updateDepth first, and the start, end and cursor handlers return
 * while it is not zero. Sample edits end in changeSelection, which replaces the selected frames in
 * the workspace. editSave then hands the workspace's sound to the current list entry, while
 * editDiscard loads that entry over the edits. Playback commands pass through runPlayback, which
 * brings the actions back in line with the workspace's state.
 */
#include "kv/sound_editor/editor/soundeditor_p.h"

#include "kv/core/interface.h"
#include "kv/extension/extensionmanager.h"
#include "kv/extension/soundeffectextension.h"
#include "kv/media/sound.h"
#include "kv/sound_editor/resample.h"
#include "kv/sound_editor/soundplayer.h"
#include "kv/sound_editor/editor/soundeditor.h"
#include "kv/sound_editor/widgets/soundworkspace.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QScopedValueRollback>

namespace KV {

namespace {

const QString s_pcmType = QStringLiteral("audio/pcm");

// 16 bits, 2 channels and 44100 Hz give "audio/pcm;precision=16;channels=2;frequency=44100".
// parseClipboardType looks for the same keys, so the two have to change together.
QString clipboardType(const SampleInfo& info)
{
    return QStringLiteral("audio/pcm;precision=%1;channels=%2;frequency=%3")
        .arg(info.bits)
        .arg(info.channels)
        .arg(info.rate);
}

// The channels, bits and rate a clipboard type names; channels 0, bits 1 and rate 0 for
// what it leaves out. False when it is no PCM type of at least four parts.
bool parseClipboardType(const QString& type, SampleInfo& info)
{
    // Empty parts are kept and count towards the four, so "audio/pcm;;;" passes here with the
    // defaults; pasteFromClipboard then turns it down for its 0 channels.
    const QStringList parts = type.split(QLatin1Char(';'), Qt::KeepEmptyParts);
    if (parts.size() < 4 || parts.first() != s_pcmType)
        return false;
    info = SampleInfo();
    info.bits = 1;
    // The keys may come in any order and the last of a repeated key wins. The type name itself
    // matches no key and is passed over.
    for (const QString& part : parts) {
        // The offsets skip the key and its equals sign. Text that is no number, or too large for
        // the type, converts to 0.
        if (part.startsWith(QLatin1String("channels=")))
            info.channels = part.midRef(9).toUShort();
        else if (part.startsWith(QLatin1String("precision=")))
            info.bits = part.midRef(10).toUShort();
        else if (part.startsWith(QLatin1String("frequency=")))
            info.rate = part.midRef(10).toUInt();
    }
    return true;
}

// Frames in seconds; 0 without a rate.
float seconds(unsigned frames, quint32 rate)
{
    // 22050 frames at 44100 Hz are 0.5 seconds.
    return rate ? float(frames) / float(rate) : 0.0f;
}

} // namespace

void SoundEditorPrivate::updateStatus()
{
    Interface* iface = editor->interface();
    if (!iface)
        return;
    const SoundWorkspace* workspace = editor->workspace;
    if (current) {
        const unsigned start = workspace->selectionStart();
        const unsigned end = workspace->selectionEnd();
        const unsigned cursor = workspace->currentSample();
        const quint32 rate = sampleInfo.rate;
        iface->setStatusText(0, SoundEditor::tr("Sample: %1/%2, Selection: %3/%4")
                                    .arg(cursor)
                                    .arg(sampleInfo.numSamples)
                                    .arg(start)
                                    .arg(end));
        // Three decimals, so half a second shows as 0.500.
        iface->setStatusText(1, SoundEditor::tr("Time: %1/%2s, Selection: %3/%4s")
                                    .arg(double(seconds(cursor, rate)), 0, 'f', 3)
                                    .arg(duration, 0, 'f', 3)
                                    .arg(double(seconds(start, rate)), 0, 'f', 3)
                                    .arg(double(seconds(end, rate)), 0, 'f', 3));
    } else {
        iface->setStatusText(0, SoundEditor::tr("Sample: ---/---"));
        iface->setStatusText(1, SoundEditor::tr("Time: ---/---"));
    }
    QString state;
    switch (workspace->currentState()) {
    case SoundSample::Playing:
    case SoundSample::Looping:
        state = SoundEditor::tr("Playing");
        break;
    case SoundSample::Paused:
        state = SoundEditor::tr("Paused");
        break;
    case SoundSample::Stopped:
        state = SoundEditor::tr("Stopped");
        break;
    default:
        // An unknown state leaves the third status text as it was; the first two are already set
        // by now.
        return;
    }
    iface->setStatusText(2, SoundEditor::tr("Status: %1").arg(state));
}

// Keeps the reported format and length. The status texts, mute, fades, effects and clipboard all
// compute with this copy.
void SoundEditorPrivate::sampleChanged(const SampleInfo& sample)
{
    {
        // The old depth comes back at the end of the block. Because it is a count, an inner block
        // that ends inside an outer one restores 1, not 0, and the outer guard holds.
        const QScopedValueRollback<int> lock(updateDepth, updateDepth + 1);
        sampleInfo = sample;
    }
    updateStatus();
}

void SoundEditorPrivate::selectionChanged(unsigned int start, unsigned int end)
{
    {
        // Without the raised depth, a control that answers by calling startChanged or endChanged
        // would send the value straight back to the workspace as if the user had typed it.
        const QScopedValueRollback<int> lock(updateDepth, updateDepth + 1);
        emit setSelStart(int(start));
        emit setSelEnd(int(end));
    }
    updateStatus();
}

void SoundEditorPrivate::currSampleChanged(unsigned int sampleNo)
{
    {
        const QScopedValueRollback<int> lock(updateDepth, updateDepth + 1);
        emit setCurrSample(int(sampleNo));
    }
    updateStatus();
}

void SoundEditorPrivate::stateChanged(SoundSample::State state)
{
    {
        const QScopedValueRollback<int> lock(updateDepth, updateDepth + 1);
        playback.show(state);
        // Only the control returns to 0: currChanged ignores the change while the depth is raised,
        // so the workspace is not told to move its cursor.
        if (state == SoundSample::Stopped)
            emit setCurrSample(0);
    }
    updateStatus();
}

// Corrects a control when the workspace settled on another value than the one asked for. If 5000
// was wanted and the workspace reports 4800, the setter sends 4800 to the control; equal values
// send nothing. The raised depth keeps that correction from coming back as new input.
void SoundEditorPrivate::writeBack(int wanted, unsigned shown, void (SoundEditorPrivate::*setter)(int))
{
    if (unsigned(wanted) == shown)
        return;
    const QScopedValueRollback<int> lock(updateDepth, updateDepth + 1);
    (this->*setter)(int(shown));
}

// Moves the start and keeps the end the workspace has. The start is read again after select(),
// since the workspace decides what it accepts, and writeBack needs that answer. endChanged and
// currChanged work the same way.
void SoundEditorPrivate::startChanged(int value)
{
    if (updateDepth)
        return;
    SoundWorkspace* workspace = editor->workspace;
    workspace->select(unsigned(value), workspace->selectionEnd());
    writeBack(value, workspace->selectionStart(), &SoundEditorPrivate::setSelStart);
    updateStatus();
}

void SoundEditorPrivate::endChanged(int value)
{
    if (updateDepth)
        return;
    SoundWorkspace* workspace = editor->workspace;
    workspace->select(workspace->selectionStart(), unsigned(value));
    writeBack(value, workspace->selectionEnd(), &SoundEditorPrivate::setSelEnd);
    updateStatus();
}

void SoundEditorPrivate::currChanged(int value)
{
    if (updateDepth)
        return;
    SoundWorkspace* workspace = editor->workspace;
    workspace->setCurrentSample(unsigned(value));
    writeBack(value, workspace->currentSample(), &SoundEditorPrivate::setCurrSample);
    updateStatus();
}

void SoundEditorPrivate::volumeChanged(int value)
{
    // The control counts in percent: 80 becomes a volume of 0.8, while the option stores the plain
    // 80.
    editor->workspace->setVolume(value * 0.01);
    if (Interface* iface = editor->interface())
        iface->setOption(QStringLiteral("snd_volume"), value);
}

void SoundEditorPrivate::selAll()
{
    // A selection runs from its first frame up to, but not including, its end, so the end is the
    // frame count itself.
    editor->workspace->select(0, sampleInfo.numSamples);
}

void SoundEditorPrivate::selNone()
{
    // An empty range stands for no selection: mute and the fades then do nothing, and an effect
    // takes the whole sound.
    editor->workspace->select(0, 0);
}

// The bytes need not be as long as the selection they replace: a paste may be longer or shorter.
// The result tells the caller whether the change was made.
bool SoundEditorPrivate::changeSelection(const QByteArray& bytes)
{
    return editor->workspace->changeSelectedSamples(bytes);
}

void SoundEditorPrivate::remSel()
{
    SoundWorkspace* workspace = editor->workspace;
    unsigned from = 0;
    unsigned to = 0;
    // Read before the removal, because the start is needed afterwards: removing 100 to 300 leaves
    // an empty selection at 100.
    workspace->selection(from, to);
    changeSelection(QByteArray());
    workspace->select(from, from);
}

void SoundEditorPrivate::muteSel()
{
    unsigned from = 0;
    unsigned to = 0;
    editor->workspace->selection(from, to);
    const unsigned frameSize = sampleInfo.frameSize();
    // A frame of 0 bytes would make the silence empty, which removes the selection.
    if (from >= to || frameSize == 0)
        return;
    // Silence is the middle of the value range: 0x80 for samples of up to 8 bits, which are
    // unsigned, and 0 for wider signed ones. 100 frames of 4 bytes need 400 bytes.
    changeSelection(QByteArray(int((to - from) * frameSize), sampleInfo.bits <= 8 ? char(0x80) : char(0)));
}

void SoundEditorPrivate::fadeIn()
{
    fade(true);
}

void SoundEditorPrivate::fadeOut()
{
    fade(false);
}

// Multiplies the selected frames by a straight ramp, from 0 to 1 when fading in and from 1 to 0
// when fading out, then puts them back in place of the selection.
void SoundEditorPrivate::fade(bool in)
{
    unsigned from = 0;
    unsigned to = 0;
    editor->workspace->selection(from, to);
    const unsigned frames = to - from;
    const unsigned frameSize = sampleInfo.frameSize();
    // One frame has no slope: its step would divide by zero.
    if (frames < 2 || frameSize == 0)
        return;
    QByteArray bytes = editor->workspace->selectedSamples();
    // The loop below writes to every frame of the range, so fewer bytes than that would take it
    // past the end of the array. The product is formed in 64 bits so that it cannot wrap.
    if (bytes.size() < qint64(frames) * frameSize)
        return;
    const unsigned valueSize = sampleInfo.bits / 8;
    // Dividing by frames - 1 lets the ramp reach both ends: 5 frames give a step of 0.25 and the
    // factors 0, 0.25, 0.5, 0.75 and 1, or the reverse when fading out.
    const double step = 1.0 / (frames - 1);
    char* data = bytes.data();
    for (unsigned i = 0; i < frames; ++i) {
        const float factor = float((in ? i : frames - 1 - i) * step);
        char* frame = data + qint64(i) * frameSize;
        // All channels of a frame get the same factor, which keeps their balance. Each value is
        // scaled in place.
        for (unsigned channel = 0; channel < sampleInfo.channels; ++channel) {
            char* value = frame + channel * valueSize;
            scaleSample(value, value, factor, sampleInfo.bits);
        }
    }
    changeSelection(bytes);
}

void SoundEditorPrivate::effectTriggered(bool)
{
    // The action tells which effect to run, so this works only as a slot called through the
    // action's signal; a direct call has no sender and returns.
    const auto* action = qobject_cast<const QAction*>(sender());
    if (!action)
        return;
    const QList<Extension*>& effects = ExtensionManager::list(Extension::TypeSoundEffect);
    // The action's data is an index into the effect list. value() gives null for an index outside
    // it, and the cast then stays null too.
    auto* effect = dynamic_cast<SoundEffectExtension*>(effects.value(action->data().toInt()));
    if (!effect)
        return;
    SoundWorkspace* workspace = editor->workspace;
    SampleInfo info;
    info.channels = sampleInfo.channels;
    info.bits = sampleInfo.bits;
    info.rate = sampleInfo.rate;
    unsigned from = 0;
    unsigned to = 0;
    workspace->selection(from, to);
    // Without a selection the effect applies to the whole sound. It still has to be selected
    // first, because reading and replacing both work on the selection.
    const bool whole = to <= from;
    if (whole) {
        from = 0;
        to = sampleInfo.numSamples;
        workspace->select(from, to);
    }
    // The effect is told the length of its piece, not of the whole sound.
    info.numSamples = to - from;
    QByteArray bytes = workspace->selectedSamples();
    effect->apply(info, bytes);
    changeSelection(bytes);
    const unsigned frameSize = sampleInfo.frameSize();
    // The effect may change the length, so the new end comes from the size of its result: from
    // frame 100, 8000 bytes in 4 byte frames select 100 to 2100. A whole sound goes back to no
    // selection.
    if (whole)
        workspace->select(0, 0);
    else if (frameSize)
        workspace->select(from, from + unsigned(bytes.size()) / frameSize);
}

void SoundEditorPrivate::editSave()
{
    if (!current)
        return;
    const SoundSample& sample = editor->workspace->sound();
    current->setSampleData(sample.info, sample.data);
    editor->workspace->resetModification();
}

void SoundEditorPrivate::editDiscard()
{
    if (current)
        editor->workspace->setSound(sampleOf(*current));
}

// Runs one playback command on the active editor. False means the call came while controls were
// being updated and nothing was done, so callers leave the status timer alone.
bool SoundEditorPrivate::runPlayback(const std::function<void(SoundWorkspace&)>& command)
{
    if (updateDepth)
        return false;
    makeActive();
    SoundWorkspace& workspace = *editor->workspace;
    command(workspace);
    // Also when the state did not change: a second click checks the action again.
    playback.show(workspace.currentState());
    return true;
}

bool SoundEditorPrivate::canPlay()
{
    if (SoundPlayer::outputAvailable())
        return true;
    static bool told = false;
    if (!told) {
        // Set before the box opens, so that another attempt while it is showing opens no second
        // one. Being static, it covers all editors for the rest of the run.
        told = true;
        Interface::askUser(Interface::Warning, tr("No audio output"),
                           tr("No audio output is available, so sounds cannot be played."), Interface::Ok,
                           Interface::Ok);
    }
    return false;
}

void SoundEditorPrivate::play(bool)
{
    if (!canPlay()) {
        // The click may have checked the action although nothing plays; this sets the actions
        // back.
        playback.show(SoundSample::Stopped);
        return;
    }
    if (runPlayback([](SoundWorkspace& workspace) { workspace.play(false); })) {
        statusTimer.stop();
        statusTimer.start();
    }
}

void SoundEditorPrivate::playLoop(bool)
{
    if (!canPlay()) {
        playback.show(SoundSample::Stopped);
        return;
    }
    runPlayback([](SoundWorkspace& workspace) { workspace.play(true); });
}

void SoundEditorPrivate::pause(bool)
{
    runPlayback([](SoundWorkspace& workspace) { workspace.pause(); });
}

void SoundEditorPrivate::stop(bool)
{
    if (runPlayback([](SoundWorkspace& workspace) { workspace.stop(); }))
        statusTimer.stop();
}

void SoundEditorPrivate::copyToClipboard()
{
    const QByteArray bytes = editor->workspace->selectedSamples();
    if (bytes.isEmpty())
        return;
    // The clipboard takes ownership of the object, so it is not deleted here.
    auto* mime = new QMimeData;
    mime->setData(clipboardType(sampleInfo), bytes);
    QApplication::clipboard()->setMimeData(mime);
}

void SoundEditorPrivate::pasteFromClipboard()
{
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    // copyToClipboard offers exactly one format; content that comes in several is not taken.
    if (!mime || mime->formats().size() != 1)
        return;
    const QString type = mime->formats().first();
    SoundSample sample;
    if (!parseClipboardType(type, sample.info))
        return;
    const unsigned frameSize = sample.info.frameSize();
    if (!sample.info.channels || !sample.info.rate || frameSize == 0)
        return;
    sample.data = mime->data(type);
    if (sample.data.isEmpty())
        return;
    const SampleInfo& own = sampleInfo;
    if (sample.info.channels != own.channels || sample.info.bits != own.bits || sample.info.rate != own.rate) {
        // The conversion needs a frame count, and a partial frame at the end is cut: 1003 bytes in
        // 4 byte frames become 250 frames and 1000 bytes.
        sample.info.numSamples = unsigned(sample.data.size()) / frameSize;
        sample.data.truncate(int(sample.info.numSamples * frameSize));
        if (!resampleSound(sample, own))
            return;
    }
    const unsigned ownFrame = own.frameSize();
    if (ownFrame == 0)
        return;
    SoundWorkspace* workspace = editor->workspace;
    unsigned from = 0;
    unsigned to = 0;
    // The start is taken before the change, so that the pasted frames can be selected afterwards:
    // 1000 bytes in 4 byte frames pasted at 500 select 500 to 750.
    workspace->selection(from, to);
    if (changeSelection(sample.data))
        workspace->select(from, from + unsigned(sample.data.size()) / ownFrame);
}

} // namespace KV
