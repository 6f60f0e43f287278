/*
 * Binds projects, their files, palettes and sprites to Lua through one entry point, which fills
 * the `LuaTable` it is given with usertypes, a value type and enumerations. Plain members are
 * bound by pointer and small adaptations by lambda. Calls that take or return a whole colour list,
 * or an optional output list, are hand-written functions that read their arguments from the Lua
 * stack by position, with the object itself at 1. Those functions report bad arguments by throwing
 * `LuaError`, and otherwise return the number of results they pushed.
 */
#include "kv/script/scriptclasses.h"

#include "kv/archive/archive.h"
#include "kv/code/animations.h"
#include "kv/code/codedocument.h"
#include "kv/core/jobstats.h"
#include "kv/engineapi/engine.h"
#include "kv/media/palette.h"
#include "kv/media/palettes.h"
#include "kv/media/sprite.h"
#include "kv/media/sprites.h"
#include "kv/media/sounds.h"
#include "kv/project/parentproject.h"
#include "kv/project/project.h"
#include "kv/project/projectfile.h"
#include "kv/script/lifeguard.h"
#include "kv/script/luastate.h"
#include "kv/script/scriptvalues.h"

namespace KV {

namespace {

// Sizes both the C++ arrays and the Lua lists, so the two always agree. `colourTable` takes its
// array by reference with this extent, and an array of another size does not compile.
constexpr int paletteSize = 256;

// A palette's colours as a new Lua list of 256 `RGBA`, nil for a palette without colours.
int pushColourTable(lua_State* L)
{
    const Palette* palette = LuaDetail::Value<Palette*>::get(L, 1);
    RGBA colours[paletteSize];
    // When `colors` returns false the array is left unread, since it is not initialised here.
    if (!palette->colors(colours)) {
        lua_pushnil(L);
        return 1;
    }
    // Reserves all 256 array slots at once, so the list does not have to grow while it is filled.
    lua_createtable(L, paletteSize, 0);
    for (int i = 0; i < paletteSize; ++i) {
        LuaDetail::push(L, colours[i]);
        // The colour just pushed is on top, which puts the list at -2; the call stores the colour
        // and pops it. Lua lists count from 1, so `colours[0]` lands at 1 and `colours[255]` at
        // 256.
        lua_rawseti(L, -2, i + 1);
    }
    return 1;
}

// The Lua list at `index` as 256 colours: a list of exactly 256 `RGBA`, else an error.
void colourTable(lua_State* L, int index, RGBA (&colours)[paletteSize])
{
    // The type is tested first because `lua_rawlen` also gives a length for strings and userdata.
    // The raw length ignores any `__len` metamethod. A table with holes can still report 256, and
    // the check of each entry below catches those.
    if (lua_type(L, index) != LUA_TTABLE || lua_rawlen(L, index) != paletteSize)
        throw LuaError{"a list of 256 RGBA expected"};
    for (int i = 0; i < paletteSize; ++i) {
        // `index` must be an absolute stack position, as the callers' 2 and 3 are: a relative one
        // such as -1 is read here before each push and must still mean the list.
        lua_rawgeti(L, index, i + 1);
        const RGBA* colour = LuaDetail::Value<RGBA>::pointer(L, -1);
        // Popping at once keeps the stack level in every round, also when the throw below leaves
        // the loop. The list still refers to the value, so the pointer can be read after the pop.
        lua_pop(L, 1);
        // The message counts as Lua does: a wrong value read at `i` = 4 is reported as colour 5.
        if (!colour)
            throw LuaError{"colour " + QByteArray::number(i + 1) + " of the list is no RGBA"};
        colours[i] = *colour;
    }
}

int setColourTable(lua_State* L)
{
    Palette* palette = LuaDetail::Value<Palette*>::get(L, 1);
    RGBA colours[paletteSize];
    // The whole list is converted before the palette is touched, so a wrong entry, even the last
    // one, leaves the old colours in place.
    colourTable(L, 2, colours);
    palette->setColors(colours, LuaDetail::Value<ShareMode>::get(L, 3));
    return 0;
}

// Palettes:add(colours, id, share) and Palettes:insert(index, colours, id, share).
int addPalette(lua_State* L)
{
    Palettes* palettes = LuaDetail::Value<Palettes*>::get(L, 1);
    RGBA colours[paletteSize];
    colourTable(L, 2, colours);
    // The list is at 2, the id at 3 and the share mode at 4. What `add` returns is pushed as the
    // single result.
    LuaDetail::push(L, palettes->add(colours, LuaDetail::Value<QVariant>::get(L, 3),
                                     LuaDetail::Value<ShareMode>::get(L, 4)));
    return 1;
}

int insertPalette(lua_State* L)
{
    Palettes* palettes = LuaDetail::Value<Palettes*>::get(L, 1);
    RGBA colours[paletteSize];
    // The index takes position 2 here, which moves the list to 3, the id to 4 and the share mode
    // to 5, one further than in `addPalette`.
    colourTable(L, 3, colours);
    // The index is handed on as read, with no shift from Lua's counting from 1 in this function.
    LuaDetail::push(L, palettes->insert(LuaDetail::Value<unsigned>::get(L, 2), colours,
                                        LuaDetail::Value<QVariant>::get(L, 4), LuaDetail::Value<ShareMode>::get(L, 5)));
    return 1;
}

// Project:saveAll(archive, folder, copy, names): `names`, a StringList or nil, receives the
// names the save reports.
int saveAll(lua_State* L)
{
    Project* project = LuaDetail::Value<Project*>::get(L, 1);
    Archive* archive = LuaDetail::Value<Archive*>::get(L, 2);
    // `saveAll` takes the archive by reference, so nil has to be refused before the pointer is
    // dereferenced.
    if (!archive)
        throw LuaError{"Archive expected, got nil"};
    // Takes a pointer to the script's own list rather than a copy, so that the names written by
    // the save reach the script. A missing argument and nil both give null, meaning no names are
    // wanted.
    QStringList* names = lua_isnoneornil(L, 5) ? nullptr : LuaDetail::Value<QStringList>::pointer(L, 5);
    // Null with an argument present means it was of another type; this tells a wrong value from
    // one left out.
    if (!names && !lua_isnoneornil(L, 5))
        throw LuaError{"StringList or nil expected"};
    lua_pushboolean(L, project->saveAll(*archive, LuaDetail::Value<QString>::get(L, 3),
                                        LuaDetail::Value<bool>::get(L, 4), names));
    return 1;
}

void registerProjects(LuaTable& table)
{
    // `save` passes no job, while `saveAs` hands on the one the script gives.
    table.usertype<ParentProject>("ParentProject")
        .property("isGame", &ParentProject::isGame)
        .property("engine", &ParentProject::engine)
        .property("archive", &ParentProject::archive)
        .method("backup", &ParentProject::backup)
        .method("restoreBackup", &ParentProject::restoreBackup)
        .method("save", [](ParentProject* parent) { parent->save(nullptr); })
        .method("saveAs", [](ParentProject* parent, const QString& path, JobStats* job) { parent->saveAs(path, job); })
        .method("openedProjects", &ParentProject::openedProjects);
    table.usertype<Project>("Project")
        .property("parent", &Project::parent)
        .property("archive", &Project::archive)
        .property("type", &Project::type)
        .property("typeName", &Project::typeName)
        .property("fileName", &Project::fileName)
        .property("absolutePath", &Project::absolutePath)
        .property("basePath", &Project::basePath)
        .property("name", &Project::name)
        .property("isEmpty", &Project::isEmpty)
        .property("isModified", &Project::isModified)
        .property("version", &Project::versionString)
        .method("fileByType", &Project::file)
        .method("filesByType", &Project::filesByType)
        .method("files", &Project::files)
        .method("saveAll", &saveAll);
    table.setEnumeration("FileType", {{"Main", Project::Main},
                                      {"Sprites", Project::Sprites},
                                      {"Sounds", Project::Sounds},
                                      {"Animations", Project::Animations},
                                      {"Scripts", Project::Scripts}});
    // Sound archives have no members; a script only tests for one and hands it on.
    LuaDetail::setClassName(table.state(), LuaDetail::typeKey<Sounds>(), "Sounds");
    // The `as...` methods cast at run time and yield null when the file is of another kind, so a
    // script can test the result to learn what it holds.
    table.usertype<ProjectFile>("ProjectFile")
        .guard(&LifeGuard::make<ProjectFile>)
        .property("project", &ProjectFile::project)
        .property("archive", &ProjectFile::archive)
        .property("fileName", &ProjectFile::fileName)
        .property("fileExists", &ProjectFile::fileExists)
        .property("isReadOnly", &ProjectFile::isReadOnly)
        .property("isModified", &ProjectFile::isModified)
        .property("isEmpty", &ProjectFile::isEmpty)
        .property("canSave", &ProjectFile::canSave)
        .method("reset", &ProjectFile::reset)
        .method("fromFile", &ProjectFile::fromFile)
        .method("toFile", &ProjectFile::toFile)
        .method("beginChange", &ProjectFile::beginChange)
        .method("endChange", &ProjectFile::endChange)
        .method("undo", &ProjectFile::undo)
        .method("redo", &ProjectFile::redo)
        .method("asSprites", [](ProjectFile* file) { return dynamic_cast<Sprites*>(file); })
        .method("asSounds", [](ProjectFile* file) { return dynamic_cast<Sounds*>(file); })
        .method("asAnimations", [](ProjectFile* file) { return dynamic_cast<Animations*>(file); })
        .method("asSourceCode", [](ProjectFile* file) { return dynamic_cast<CodeDocument*>(file); });
}

void registerMedia(LuaTable& table)
{
    // `colorTable` is read only and builds a new list on each read, so changing that list does not
    // change the palette. Writing goes through `setColorTable`, because it also needs a share
    // mode.
    table.usertype<Palette>("SpritePalette")
        .guard(&LifeGuard::make<Palette>)
        .base<PropertyItem>()
        .property("parent", &Palette::parent)
        .property("index", &Palette::index)
        .property("colorTable", &pushColourTable)
        .method("setColorTable", &setColourTable)
        .method("duplicate", &Palette::duplicate);
    // `size` joins two fields, so a width of 64 and a height of 32 read as a `QSize` of 64 by 32.
    // `format` is given as a plain number.
    table.valueType<ImageInfo>("ImageProperties")
        .property("size", [](const ImageInfo& info) { return QSize(info.width, info.height); })
        .property("format", [](const ImageInfo& info) { return int(info.format); })
        .constructors([]() { return ImageInfo(); });
    // Assigning to `image` has room for one value only, so it always uses the `Share` mode. A
    // script that needs another share mode, a palette mode or reversed calls `setImage`.
    table.usertype<Sprite>("Sprite")
        .guard(&LifeGuard::make<Sprite>)
        .property("parent", &Sprite::parent)
        .property("index", &Sprite::index)
        .property("isEmpty", &Sprite::isEmpty)
        .property("palette", &Sprite::palette, &Sprite::setPalette)
        .property("imageIsShared", &Sprite::imageIsShared)
        .property("imageProperties", &Sprite::imageInformation)
        .property("image", &Sprite::image, [](Sprite* sprite, const QImage& image) { sprite->setImage(image, Share); })
        .method("setImage",
                [](Sprite* sprite, const QImage& image, bool reversed, Sprite::PaletteMode mode, Palette* palette,
                   ShareMode share) { sprite->setImage(image, reversed, mode, palette, share); })
        .method("duplicate", &Sprite::duplicate)
        .method("splitRGB", &Sprite::splitRGB)
        .method("crop", &Sprite::crop);
    table.setEnumeration("PaletteMode", {{"Ignore", Sprite::Ignore},
                                         {"OwnPalette", Sprite::OwnPalette},
                                         {"AdaptImage", Sprite::AdaptImage},
                                         {"SwapPalette", Sprite::SwapPalette}});
    // `add` and `insert` go through the stack functions above because their colours arrive as a
    // Lua list, which must be checked and copied to a fixed array first.
    table.usertype<Palettes>("Palettes")
        .base<OrganizableObject>()
        .property("selected", &Palettes::selected, &Palettes::setSelected)
        .property("sprites", &Palettes::sprites)
        .property("count", &Palettes::count)
        .method("at", &Palettes::at)
        .method("add", &addPalette)
        .method("insert", &insertPalette)
        .method("remove", &Palettes::remove)
        .method("removeDuplicates", &Palettes::removeDuplicate)
        .method("find", &Palettes::find)
        .method("clear", &Palettes::clear)
        .method("clearUnused", &Palettes::clearUnused);
    // With both bases named, a `Sprites` object obtained from `asSprites` offers the file members,
    // such as `undo`, beside its own.
    table.usertype<Sprites>("Sprites")
        .base<ProjectFile>()
        .base<OrganizableObject>()
        .property("selected", &Sprites::selected, &Sprites::setSelected)
        .property("palettes", &Sprites::palettes)
        .property("count", &Sprites::count)
        .method("at", &Sprites::at)
        .method("add", &Sprites::add)
        .method("insert", &Sprites::insert)
        .method("remove", &Sprites::remove)
        .method("find", &Sprites::find)
        .method("clear", &Sprites::clear);
}

} // namespace

void registerProjScriptClasses(LuaTable& table)
{
    // Projects come first, so `ProjectFile` is registered by the time `Sprites` names it as a
    // base.
    registerProjects(table);
    registerMedia(table);
}

} // namespace KV
