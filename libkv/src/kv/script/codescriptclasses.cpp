/*
 * Publishes the concrete parts of a code document to Lua: values and groups, contact boxes,
 * animation frames and animations. registerCodeScriptClasses runs four helpers on one table, and
 * each binds its types and then the enumerations that go with them. Node types name a guard and
 * their bases; CodeNode, ParentCode and NamedCode are themselves bound by
 * registerCodeBaseScriptClasses. Lambdas are used only to turn enums into plain numbers and to
 * build Blend values. The strings are the interface for scripts and may differ from the C++ names,
 * so renaming one breaks the scripts that use it.
 */
#include "kv/script/scriptclasses.h"

#include "kv/code/animationcode.h"
#include "kv/code/animations.h"
#include "kv/code/contactboxcode.h"
#include "kv/code/contactboxescode.h"
#include "kv/code/framecode.h"
#include "kv/code/groupcode.h"
#include "kv/code/valuecode.h"
#include "kv/media/sprite.h"
#include "kv/script/luastate.h"
#include "kv/script/nodeguard.h"
#include "kv/script/scriptvalues.h"

namespace KV {

namespace {

using Blend = FrameCode::Blend;

void registerValues(LuaTable& table)
{
    // This type property gives valueType, whereas the one bound for the CodeNode base gives the
    // node type. Its numbers belong with ValueType, not NodeType.
    table.usertype<ValueCode>("ValueCode")
        .guard(&NodeGuard::make<ValueCode>)
        .base<CodeNode>()
        .base<NamedCode>()
        .property("type", [](const ValueCode* value) { return quint32(value->valueType()); })
        .property("value", &ValueCode::value, &ValueCode::setValue);
    // Has to keep step with the enum in ValueCode: a kind without an entry here still reaches
    // scripts through type, but only as a bare number.
    table.setEnumeration("ValueType", {{"Unknown", ValueCode::Unknown},
                                       {"String", ValueCode::String},
                                       {"File", ValueCode::File},
                                       {"Date", ValueCode::Date},
                                       {"Keyword", ValueCode::Keyword},
                                       {"KeywordVector", ValueCode::KeywordVector},
                                       {"Float", ValueCode::Float},
                                       {"FloatVec2", ValueCode::FloatVec2},
                                       {"FloatVec3", ValueCode::FloatVec3},
                                       {"FloatVec4", ValueCode::FloatVec4},
                                       {"FloatVector", ValueCode::FloatVector},
                                       {"Int", ValueCode::Int},
                                       {"IntVec2", ValueCode::IntVec2},
                                       {"IntVec3", ValueCode::IntVec3},
                                       {"IntVec4", ValueCode::IntVec4},
                                       {"IntVector", ValueCode::IntVector}});
    // CodeNode is not listed because it comes in through ParentCode, which names it as its base.
    // The group's values have their own methods here, beside the childCount and childAt of
    // ParentCode. The values and valueCount properties have no setter; changes go through
    // addValue, insertValue and removeValueAt.
    table.usertype<GroupCode>("GroupCode")
        .guard(&NodeGuard::make<GroupCode>)
        .base<ParentCode>()
        .base<NamedCode>()
        .base<PropertyItem>()
        .property("subType", &GroupCode::subType)
        .property("values", &GroupCode::values)
        .property("valueCount", &GroupCode::valueCount)
        .method("valueAt", &GroupCode::valueAt)
        .method("removeValueAt", &GroupCode::removeValue)
        .method("insertValue", &GroupCode::insertValue)
        .method("addValue", &GroupCode::addValue);
}

void registerBoxes(LuaTable& table)
{
    // ContactBoxCode goes by the name HitBoxCode in scripts. The rectangle is read and written as
    // a whole, while boxType has no setter, so a script cannot turn an attack box into a collision
    // box through it.
    table.usertype<ContactBoxCode>("HitBoxCode")
        .guard(&NodeGuard::make<ContactBoxCode>)
        .base<CodeNode>()
        .base<PropertyItem>()
        .property("boxType", [](const ContactBoxCode* box) { return quint32(box->boxType()); })
        .property("rect", &ContactBoxCode::rect, &ContactBoxCode::setRect);
    // Stands in the table under the bare name Type, not inside HitBoxCode, so no other entry of
    // this table may use that name. Its numbers match the boxType of both HitBoxCode and HitBoxes.
    table.setEnumeration("Type", {{"Attack", ContactBoxCode::Attack}, {"Collision", ContactBoxCode::Collision}});
    // Has a guard like the nodes but names no bases, so none of the CodeNode properties are bound
    // for it. Its own parent property is the way back from the list.
    table.usertype<ContactBoxesCode>("HitBoxes")
        .guard(&NodeGuard::make<ContactBoxesCode>)
        .property("parent", &ContactBoxesCode::parent)
        .property("boxType", [](const ContactBoxesCode* boxes) { return quint32(boxes->boxType()); })
        .property("count", &ContactBoxesCode::count)
        .method("at", &ContactBoxesCode::at)
        .method("add", &ContactBoxesCode::add)
        .method("remove", &ContactBoxesCode::removeAt)
        .method("clear", &ContactBoxesCode::clear);
}

void registerFrames(LuaTable& table)
{
    // Can be made without arguments, which gives mode None with both factors 1.0, or with all
    // three parts. There is no form in between: a script that wants only another mode passes the
    // factors too, or sets the field afterwards.
    table.valueType<Blend>("AnimationFrameBlend")
        .field("mode", &Blend::mode)
        .field("source", &Blend::source)
        .field("destination", &Blend::destination)
        .constructors([]() { return Blend{Blend::None, 1.0, 1.0}; },
                      [](Blend::Mode mode, double source, double destination) {
                          return Blend{mode, source, destination};
                      });
    // Names the values for the blend's mode field and for the frame's blendMode. Like Type and
    // Flip, it lies directly in the table.
    table.setEnumeration("Mode", {{"None", Blend::None},
                                  {"Addition", Blend::Addition},
                                  {"Subtraction", Blend::Subtraction},
                                  {"Overlay", Blend::Overlay},
                                  {"HardLight", Blend::HardLight},
                                  {"Dodge", Blend::Dodge},
                                  {"Opacity", Blend::Opacity}});
    // The offset property is read-only as a pair, so a script moves a frame through offsetX and
    // offsetY. Scale can be set either whole or by axis. The blend can be replaced as one value or
    // changed part by part through blendMode, blendSource and blendDestination.
    table.usertype<FrameCode>("AnimationFrameCode")
        .guard(&NodeGuard::make<FrameCode>)
        .base<ParentCode>()
        .base<PropertyItem>()
        .property("sprite", &FrameCode::sprite)
        .property("offset", &FrameCode::offset)
        .property("offsetX", &FrameCode::offsetX, &FrameCode::setOffsetX)
        .property("offsetY", &FrameCode::offsetY, &FrameCode::setOffsetY)
        .property("delay", &FrameCode::delay, &FrameCode::setDelay)
        .property("scale", &FrameCode::scaleFactor, &FrameCode::setScaleFactor)
        .property("scaleX", &FrameCode::scaleX, &FrameCode::setScaleX)
        .property("scaleY", &FrameCode::scaleY, &FrameCode::setScaleY)
        .property("angle", &FrameCode::angle, &FrameCode::setAngle)
        .property("flipFlags", [](const FrameCode* frame) { return std::uint8_t(frame->flipFlags()); },
                  &FrameCode::setFlipFlags)
        .property("blend", &FrameCode::blend, &FrameCode::setBlend)
        .property("blendMode", &FrameCode::blendMode, &FrameCode::setBlendMode)
        .property("blendSource", &FrameCode::blendSource, &FrameCode::setBlendSource)
        .property("blendDestination", &FrameCode::blendDestination, &FrameCode::setBlendDestination)
        .method("collisionBoxes", &FrameCode::collisionBoxes)
        .method("attackBoxes", &FrameCode::attackBoxes);
    // Names for the numbers in flipFlags, which is read as an 8-bit integer and written through
    // setFlipFlags.
    table.setEnumeration("Flip", {{"None", FrameCode::None},
                                  {"Horizontal", FrameCode::Horizontal},
                                  {"Vertical", FrameCode::Vertical},
                                  {"Both", FrameCode::Both}});
}

void registerAnimations(LuaTable& table)
{
    // Here code has a setter, while the code property bound for CodeNode can only be read: a
    // script can replace the text of a whole animation but not that of any node. CodeNode comes in
    // through ParentCode.
    table.usertype<AnimationCode>("AnimationCode")
        .guard(&NodeGuard::make<AnimationCode>)
        .base<ParentCode>()
        .base<NamedCode>()
        .base<PropertyItem>()
        .property("code", &AnimationCode::code, &AnimationCode::setCode)
        .property("selectedFrame", &AnimationCode::selectedFrame, &AnimationCode::setSelectedFrame)
        .property("frames", &AnimationCode::frames)
        .property("frameCount", &AnimationCode::frameCount)
        .method("removeFrame", &AnimationCode::removeFrame)
        .method("addFrame", &AnimationCode::addFrame)
        .method("insertFrame", &AnimationCode::insertFrame)
        .method("frameAt", &AnimationCode::frameAt)
        .method("frameIndex", &AnimationCode::indexOfFrame);
    // A project file that holds animations, not a node: it has no guard, and its bases are
    // ProjectFile and OrganizableObject. The list appears in scripts as items, and selected can be
    // written.
    table.usertype<Animations>("Animations")
        .base<ProjectFile>()
        .base<OrganizableObject>()
        .property("selected", &Animations::selected, &Animations::setSelected)
        .property("items", &Animations::animations)
        .property("count", &Animations::count)
        .method("at", &Animations::at)
        .method("add", &Animations::add)
        .method("insert", &Animations::insert)
        .method("remove", &Animations::remove)
        .method("duplicate", &Animations::duplicate)
        .method("indexOf", &Animations::indexOf);
}

} // namespace

// The helpers share one table, so their top-level names must not collide. Entries inside an
// enumeration may repeat, as None does in Mode and Flip.
void registerCodeScriptClasses(LuaTable& table)
{
    registerValues(table);
    registerBoxes(table);
    registerFrames(table);
    registerAnimations(table);
}

} // namespace KV
