/*
 * Lets a test drive the core editor without dialogs or file output. The test first sets the
 * answers for new animations and GIF saving, then reads the counters and the recorded file names.
 * Box edits go through the frame, inside a change opened on animations(). When the frame changes,
 * the base handler runs first, and a frame that is not null then has its two box lists handed to
 * the renderer.
 */
#pragma once

// A core animation editor as an engine derives one: boxes through the frame's own text
// operations, a new-animation answer set by the test, a GIF writer that only answers.

#include "kv/animeditor/animationeditor.h"
#include "kv/code/animations.h"
#include "kv/code/contactboxescode.h"
#include "kv/code/framecode.h"

namespace AnimEditorTest {

class TestAnimationEditor : public KV::AnimationEditor
{
public:
    using KV::AnimationEditor::AnimationEditor;
    using KV::AnimationEditor::itemMoved;
    using KV::AnimationEditor::itemReleased;

    bool extraPropertiesAvailable() const override { return true; }
    KV::ContactBoxCode* appendContactBox(KV::FrameCode* frame, KV::ContactBoxCode::BoxType type, QRect rect) override
    {
        animations()->beginChange();
        frame->addContactBox(type, rect);
        animations()->endChange();
        const KV::ContactBoxesCode* list = frame->contactBoxes(type);
        // Takes the last box as the one just added, so additions must go to the end; null when the
        // frame has no list of this type or an empty one.
        return list && list->count() ? list->at(list->count() - 1) : nullptr;
    }
    void copyContactBoxes(KV::FrameCode* from, KV::FrameCode* to) override
    {
        animations()->beginChange();
        for (auto type : {KV::ContactBoxCode::Attack, KV::ContactBoxCode::Collision}) {
            // The rects are copied out before the target is cleared, so copying a frame onto
            // itself keeps its boxes. A source without a list leaves this empty, and the target
            // ends up cleared.
            QList<QRect> rects;
            const KV::ContactBoxesCode* source = from->contactBoxes(type);
            for (unsigned i = 0; source && i < source->count(); ++i)
                rects << source->at(i)->rect();
            if (KV::ContactBoxesCode* target = to->contactBoxes(type))
                target->clear();
            for (const QRect& rect : rects)
                to->addContactBox(type, rect);
        }
        animations()->endChange();
        ++copies;
    }
    bool saveGIF(const KV::AnimationCode*, float, float, const QString& fileName) const override
    {
        gifFiles << fileName;
        return gifResult;
    }
    bool newAnimationInformation(QString& identifier, QString& name, int& time) override
    {
        identifier = newIdentifier;
        name = newName;
        time = newTime;
        return confirmNew;
    }
    // Shows the frame's boxes, as an engine's editor does.
    void frameChanged(KV::FrameCode* frame) override
    {
        KV::AnimationEditor::frameChanged(frame);
        ++frameChanges;
        if (!frame)
            return;
        renderer()->setContactBoxes(KV::ContactBoxCode::Attack, frame->attackBoxes());
        renderer()->setContactBoxes(KV::ContactBoxCode::Collision, frame->collisionBoxes());
    }
    void stoppedAnimation() override { ++stops; }
    // Does nothing, so whoever creates the editor must also destroy it.
    void release() override {}

    QString newIdentifier;
    QString newName;
    int newTime = 0;
    bool confirmNew = true;
    bool gifResult = false;
    mutable QStringList gifFiles;
    int copies = 0;
    int frameChanges = 0;
    int stops = 0;
};

} // namespace AnimEditorTest
