#include "manimfileeditor.h"

#include "animation/manimation.h"
#include "animeditor/mgifframes.h"

#include "kv/archive/filesystemarchive.h"
#include "kv/image/gifanimation.h"

bool MAnimFileEditor::saveGIF(const MAnimation* animation, float scale, float velocity, const QString& path)
{
    // Checked before the target is opened, so that a refused animation leaves it as it was.
    if (!animation || animation->frameCount() == 0)
        return false;
    const MGIFFrames pictures(*animation);
    KV::FileSystemArchive* archive = KV::FileSystemArchive::instance();
    QIODevice* device = archive->openFile(path, QIODevice::WriteOnly);
    if (!device)
        return false;
    if (!KV::saveGIF(device, pictures.frames, scale, velocity, pictures.samePalette, pictures.looping)) {
        archive->discardFile(device);
        return false;
    }
    return archive->closeFile(device);
}
