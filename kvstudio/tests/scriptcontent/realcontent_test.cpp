/*
 * Opens real characters as projects through a Lua script and checks that what the script counts
 * equals what C++ counts in the same project. The Lua chunk reads two globals, project and groups,
 * so both are set before it runs, and it returns six values that the test reads by position. On
 * the way it asserts details of each frame, box and group, and at the end it copies one box's
 * rectangle to another. The test works on copies placed in the fixture's folder.
 */
#include "scriptcontent/contentscript.h"

#include "kv/code/animationcode.h"
#include "kv/code/animations.h"
#include "kv/code/codedocument.h"
#include "kv/code/groupcode.h"
#include "kv/project/project.h"
#include "support/kvtest.h"

#include <QDir>
#include <QFile>
#include <QTextBlock>

namespace {

// What the script finds in a character, as the Lua chunk returns it.
const char walk[] = R"lua(
local found = {animations = 0, frames = 0, boxes = 0, groups = 0, values = 0}
local list, first, firstNumbers, other
local function numbers(box)
    return (box.code:match('=(.*)$') or ''):gsub('%s', '')
end
for _, file in ipairs(project:files()) do
    local animations = file:asAnimations()
    if animations then
        list = animations
        for a = 0, animations.count - 1 do
            local animation = animations:at(a)
            found.animations = found.animations + 1
            for f = 0, animation.frameCount - 1 do
                local frame = animation:frameAt(f)
                found.frames = found.frames + 1
                assert(frame.flipFlags >= KV.Flip.None and frame.flipFlags <= KV.Flip.Both)
                local blend = frame.blend
                assert(blend.mode == frame.blendMode and blend.source == frame.blendSource
                       and blend.destination == frame.blendDestination)
                for kind, boxes in pairs({[KV.Type.Collision] = frame:collisionBoxes() or false,
                                           [KV.Type.Attack] = frame:attackBoxes() or false}) do
                    for b = 0, boxes and boxes.count - 1 or -1 do
                        local box = boxes:at(b)
                        assert(box.boxType == kind and box.rect ~= nil)
                        found.boxes = found.boxes + 1
                        local where = {a, f, kind, b}
                        if not first then
                            first, firstNumbers = where, numbers(box)
                        elseif not other and numbers(box) ~= firstNumbers then
                            other = where
                        end
                    end
                end
            end
        end
    end
end
for _, group in ipairs(groups) do
    found.groups = found.groups + 1
    assert(group.text and group.displayName)
    for v = 0, group.valueCount - 1 do
        local value = group:valueAt(v)
        assert(value.text and value.value)
        found.values = found.values + 1
    end
end
local function boxAt(where)
    local frame = list:at(where[1]):frameAt(where[2])
    local boxes = where[3] == KV.Type.Collision and frame:collisionBoxes() or frame:attackBoxes()
    return boxes:at(where[4])
end
-- The first box takes the rectangle of another; both lines then say the same numbers.
boxAt(first).rect = boxAt(other).rect
boxAt(other).rect = boxAt(other).rect
local rewritten = numbers(boxAt(first)) == numbers(boxAt(other))
return found.animations, found.frames, found.boxes, found.groups, found.values, rewritten
)lua";

// Totals over all animation files of one project, to be held against the first two results of the
// Lua chunk.
struct Counts
{
    int animations = 0;
    int frames = 0;
};

// Does the chunk's outer two loops again in C++, without the bindings, so a file or animation the
// script misses shows up as a difference.
Counts engineCounts(KV::Project* project)
{
    Counts counts;
    for (KV::ProjectFile* file : project->files()) {
        auto* list = dynamic_cast<KV::Animations*>(file);
        // The cast leaves list null for a file of another kind, and testing it first in the
        // condition skips that file. An animation without frames still counts as an animation.
        for (unsigned i = 0; list && i < list->count(); ++i) {
            ++counts.animations;
            counts.frames += int(list->at(i)->frameCount());
        }
    }
    return counts;
}

// The groups of a state file and the count of their values.
QList<KV::GroupCode*> groupsOf(const KV::CodeDocument& document, int* values)
{
    // The value counts are added to what *values already holds, so the caller starts it at 0.
    QList<KV::GroupCode*> groups;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // A block whose node is no group, or that has no node, gives null here and is passed over.
        if (auto* group = dynamic_cast<KV::GroupCode*>(document.nodeInBlock(block))) {
            groups << group;
            *values += int(group->valueCount());
        }
    }
    return groups;
}

// The parameter names the character's folder as well as the .def and .cns files in it.
class RealContent : public ContentScript, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(RealContent, AScriptWalksACharactersAnimationsBoxesAndStates)
{
    const QString name = QLatin1String(GetParam());
    // QFile::copy creates no folders, so data has to exist before the file goes in.
    QDir().mkpath(m_folder.filePath(QStringLiteral("data")));
    QFile::copy(KVTest::fixturePath(QStringLiteral("data/common1.cns")), m_folder.filePath(QStringLiteral("data/common1.cns")));
    const QString folder = copyFolder(KVTest::fixturePath(QStringLiteral("chars/") + name), QStringLiteral("chars/") + name);
    // The path goes in as a global, not as part of the code, so it needs no escaping for Lua.
    script->state().globals().set("path", folder + QLatin1Char('/') + name + QStringLiteral(".def"));
    // The chunk leaves project as a global, which the walk reads later.
    ASSERT_TRUE(value("project = KV.projectFromFile(path, false) return project ~= nil").toBool());
    // The project the script opened is the window's current one; its states go to the script.
    KV::Project* project = window->currentProject();
    ASSERT_TRUE(project);
    KV::CodeDocument* states = document(member(project, name + QStringLiteral(".cns")));
    ASSERT_TRUE(states);
    int valueCount = 0;
    const QList<KV::GroupCode*> groups = groupsOf(*states, &valueCount);
    script->state().globals().set("groups", groups);

    const QVariantList found = values(walk);
    // Has to stop the test on failure, because the lines below index the list up to 5.
    ASSERT_EQ(found.size(), 6);
    const Counts counts = engineCounts(project);
    // Without this, a project in which both sides found nothing would pass as 0 equals 0.
    EXPECT_GT(counts.frames, 0);
    EXPECT_EQ(found.at(0).toInt(), counts.animations);
    EXPECT_EQ(found.at(1).toInt(), counts.frames);
    // The rectangle copy needs two boxes, a first one and another with different numbers.
    EXPECT_GT(found.at(2).toInt(), 1);
    EXPECT_EQ(found.at(3).toInt(), groups.size());
    EXPECT_EQ(found.at(4).toInt(), valueCount);
    // True when the first box's line, rewritten from the other's rectangle, has the same numbers
    // after the equals sign, spaces aside.
    EXPECT_TRUE(found.at(5).toBool());
}

// A further name needs a fixture folder under chars with a .def and a .cns of that name, and at
// least two boxes whose numbers differ.
INSTANTIATE_TEST_SUITE_P(Characters, RealContent, ::testing::Values("raptor", "ryuu", "sonic"));

} // namespace
