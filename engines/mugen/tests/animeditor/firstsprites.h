#pragma once

// A sprite pane as an engine builds one: thumbnails of the first three sprites of the set.

#include "kv/media/sprites.h"
#include "kv/thumbnails/thumbnailseditor.h"

#include <QPixmap>

namespace AnimEditorTest {

class FirstSprites : public KV::ThumbnailsEditor
{
public:
    using KV::ThumbnailsEditor::ThumbnailsEditor;
    void thumbnailsFromSprites(unsigned size, const KV::Sprites* sprites, QVector<Thumbnail>& out) const override
    {
        for (unsigned i = 0; i < sprites->count() && i < 3; ++i)
            out.append({sprites->at(i), QPixmap(int(size), int(size)), QString::number(i)});
    }
    void release() override {}
};

} // namespace AnimEditorTest
