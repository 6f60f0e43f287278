// A sprite set made from the editor's model of the open project holds copies: editing the
// project afterwards leaves what the emulator draws alone.
#include "engine/platform/mgraphicssystem.h"
#include "engine/platform/msprites.h"
#include "media/msprite.h"
#include "media/msprites.h"

#include "kv/archive/filesystemarchive.h"
#include "support/kvtest.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// The set is built from a loaded sprite file and its first sprite checked field by field against
// the editor's; only then is the editor's sprite repainted.
TEST(ProjectSprites, CopiesOfTheEditorsSprites)
{
    Engine::MGraphicsSystem::release();
    MSprites editor(10);
    ASSERT_TRUE(editor.fromFile(*KV::FileSystemArchive::instance(), KVTest::fixturePath("chars/ryuu/ryuu.sff"), 0,
                                nullptr));
    // The set is given back through release() rather than delete; unique_ptr skips the deleter for
    // a null pointer, so a failed fromProject() simply stops at the assertion.
    std::unique_ptr<Engine::MSprites, void (*)(Engine::MSprites*)> set(Engine::MSprites::fromProject(&editor),
                                                                         [](Engine::MSprites* s) { s->release(); });
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->m_version, editor.version());
    ASSERT_GT(set->m_sprites->count(), 1u);
    const Engine::MGroupedMapRAW::Slot* slot = set->m_sprites->slotAt(0);
    MSprite* first = editor.sprite(0);
    EXPECT_EQ(slot->group, first->properties().group);
    EXPECT_EQ(slot->number, first->properties().index);
    const Engine::MSprite* drawn = set->m_sprites->itemAt(0);
    EXPECT_EQ(drawn->m_axis.x, first->offset().x());
    // static_cast makes no run-time check, so this relies on the set's bitmaps being QImages.
    const auto* bitmap = static_cast<const QImage*>(drawn->bitmap().get());
    ASSERT_NE(bitmap, nullptr);
    // A deep copy shares no pixels with the set's bitmap, so even a write in place there would
    // show up in the last comparison.
    const QImage before = bitmap->copy();
    ASSERT_EQ(before.size(), first->image().size());
    // Only the first row is compared, one byte a pixel; any padding after the width stays out.
    EXPECT_EQ(std::memcmp(before.constScanLine(0), first->image().constScanLine(0), size_t(before.width())), 0);
    ASSERT_NE(set->remappedPalette(drawn->m_palette), nullptr);

    QImage edited(before.size(), QImage::Format_Indexed8);
    edited.fill(7);
    first->setImage(edited, KV::NoShare);
    // QImage's == compares contents, not addresses.
    EXPECT_EQ(*static_cast<const QImage*>(set->m_sprites->itemAt(0)->bitmap().get()), before);
}

} // namespace
