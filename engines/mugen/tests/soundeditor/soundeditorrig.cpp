/*
 * Puts an MSoundFileEditor and a sound list into a fake main window for the tests, and makes
 * sample data for them. show() hands the list over to the rig, trigger() and identifiers() then
 * act on it, so show() comes first. Teardown unbinds and destroys the editor before the list it
 * pointed to is deleted.
 */
#include "soundeditor/soundeditorrig.h"

#include "media/msound.h"

#include "kv/core/progressivedeleter.h"

#include <gtest/gtest.h>

namespace SoundEditorTest {

SoundEditorRig::SoundEditorRig()
{
    ui.sound = &workspace;
    editor = std::make_unique<MSoundFileEditor>(&workspace);
}

SoundEditorRig::~SoundEditorRig()
{
    if (editor) {
        editor->deactivate();
        editor->setCurrentFile(nullptr);
    }
    editor.reset();
    if (sounds)
        delete sounds;
    KV::ProgressiveDeleter::deleteAll();
}

void SoundEditorRig::show(MSounds* list, unsigned selected)
{
    sounds = list;
    ui.switchEditor(editor.get());
    list->setSelected(selected);
    editor->setCurrentFile(list);
}

void SoundEditorRig::trigger(const char* action) const
{
    QAction* found = ui.actions.value(QLatin1String(action));
    ASSERT_NE(found, nullptr) << action;
    found->trigger();
}

QList<KV::SubItem> SoundEditorRig::identifiers() const
{
    QList<KV::SubItem> out;
    for (unsigned i = 0; i < sounds->count(); ++i)
        out << sounds->at(i)->item();
    return out;
}

KV::SoundSample ramp(unsigned frames, int start)
{
    KV::SoundSample sample;
    sample.info.channels = 1;
    sample.info.bits = 16;
    sample.info.rate = 22050;
    sample.info.numSamples = frames;
    sample.data.resize(int(frames * 2));
    for (unsigned i = 0; i < frames; ++i) {
        // For a start of 0 or more the value stays below 30000 and fits 16 bits. It is stored low
        // byte first: start 100, frame 2 gives 294, bytes 0x26 and 0x01.
        const auto value = qint16((start + int(i) * 97) % 30000);
        sample.data[int(2 * i)] = char(value & 0xFF);
        sample.data[int(2 * i + 1)] = char((value >> 8) & 0xFF);
    }
    return sample;
}

} // namespace SoundEditorTest
