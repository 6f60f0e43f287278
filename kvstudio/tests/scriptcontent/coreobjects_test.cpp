/*
 * Runs Lua snippets against real projects, archives, files, palettes and code documents, checking
 * both results and refusals. The tests copy content into their own folder, pass paths, numbers or
 * nodes in as Lua globals and run snippets through the inherited value(), values() and error(); a
 * Lua name assigned without local stays available to later snippets of the same test. Several
 * tests then look past the script at the document, the window or the bytes on disk. A Lua handle
 * can outlive its object, and using it then has to give an error that names the member.
 */
#include "scriptcontent/contentscript.h"

#include "managers/historymanager.h"

#include "kv/code/codedocument.h"
#include "kv/core/progressivedeleter.h"
#include "kv/code/groupcode.h"
#include "kv/project/project.h"
#include "support/kvtest.h"
#include "support/messageboxcloser.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCodec>
#include <QTimer>

namespace {

// A file that cannot be opened reads as an empty array, the same as an empty file.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns void because ASSERT_TRUE leaves the function with a plain return; a failed open marks
// the test as failed but does not stop the caller.
void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

class CoreObjects : public ContentScript
{
protected:
    // Opens a copy of ryuu in the script as `project`.
    KV::Project* openRyuu()
    {
        // The path is handed over as a Lua global instead of being pasted into the code, which
        // spares any quoting. The result is the window's current project, null when opening
        // failed, so callers assert it.
        const QString folder = copyFolder(KVTest::fixturePath(QStringLiteral("chars/ryuu")), QStringLiteral("chars/ryuu"));
        script->state().globals().set("path", folder + QStringLiteral("/ryuu.def"));
        EXPECT_TRUE(value("project = KV.projectFromFile(path, false) return project ~= nil").toBool());
        return window->currentProject();
    }
};

TEST_F(CoreObjects, ArchivesOfAnExtensionAndOfTheFileSystem)
{
    script->state().globals().set("folder", m_folder.path());
    // Neither file exists on disk. The extension decides, in either case: pack.ZIP gives an
    // archive named "pack", while kfm.def gives the nameless file system archive, which is the
    // same object for an unrelated path too.
    value("zip = KV.Archive.instance(folder .. '/pack.ZIP', true) plain = KV.Archive.instance(folder .. '/kfm.def', true)");
    EXPECT_TRUE(value("return zip ~= nil and zip.name == 'pack' and zip ~= plain").toBool());
    EXPECT_TRUE(value("return plain.name == '' and plain == KV.Archive.instance('/elsewhere/x.air', false)").toBool());

    // Only an archive the script made is released; using it afterwards is refused.
    value("plain:release() zip:release()");
    // The release did nothing to the file system archive, whose handle still answers, here with
    // its empty name.
    EXPECT_EQ(value("return plain.name").toString(), QString());
    EXPECT_TRUE(error("return zip.name").contains(QStringLiteral("Archive.name: the Archive object is gone")));
    EXPECT_TRUE(error("zip:release()").contains(QStringLiteral("Archive.release: the Archive object is gone")));
    // A new archive, wherever its memory lies, does not bring the old handle back.
    EXPECT_TRUE(value("again = KV.Archive.instance(folder .. '/pack.zip', true) return again.name").toString()
                == QStringLiteral("pack"));
    EXPECT_TRUE(error("return zip.path").contains(QStringLiteral("is gone")));
    // The project's archive is left to the project.
    openRyuu();
    // Calling release() on it is no error but has no effect: the next line still finds a file
    // through the same archive.
    value("project.archive:release()");
    EXPECT_TRUE(value("return project.archive:fileExists(path)").toBool());
}

TEST_F(CoreObjects, FilesReadAtMostWhatIsAskedAndWriteWithinTheirString)
{
    const QString path = m_folder.filePath(QStringLiteral("bytes.bin"));
    writeAll(path, QByteArray("abcdef"));
    script->state().globals().set("path", path);
    script->state().globals().set("out", m_folder.filePath(QStringLiteral("out.bin")));
    // The file holds six bytes: a read of 4 gives "abcd", a huge count gives just the remaining
    // "ef", and reads at the end or of 0 bytes give empty strings.
    const QVariantList read = values("archive = KV.Archive.instance(path, false) "
                                     "local f = archive:openFile(path, KV.OpenMode.ReadOnly) "
                                     "local first, rest, after = f:read(4), f:read(1000000000), f:read(3) "
                                     "local empty = f:read(0) archive:closeFile(f) return first, rest, after, empty");
    EXPECT_EQ(read, (QVariantList{QStringLiteral("abcd"), QStringLiteral("ef"), QString(), QString()}));
    // The refused read raises an error before the snippet could close the file, so the handle is
    // first kept in the global file for the next call to close. Closing ends the handle, as the
    // read after it shows.
    EXPECT_TRUE(error("local f = archive:openFile(path, KV.OpenMode.ReadOnly) file = f f:read(-1)")
                    .contains(QStringLiteral("File.read: a count of at least 0 expected")));
    value("archive:closeFile(file)");
    EXPECT_TRUE(error("return file:read(1)").contains(QStringLiteral("File.read: the File object is gone")));

    // write() returns the number of bytes written. No count writes the whole string (3), 2 cuts
    // "hello" to "he", 99 is limited to the 2 bytes of "ab" and -4 writes nothing, so the file
    // ends up as "xyz" + "he" + "ab".
    const QVariantList written = values("local f = archive:openFile(out, KV.OpenMode.WriteOnly) "
                                        "local counts = {f:write('xyz'), f:write('hello', 2), f:write('ab', 99), "
                                        "f:write('cd', -4)} archive:closeFile(f) return table.unpack(counts)");
    EXPECT_EQ(written, (QVariantList{3, 2, 2, 0}));
    EXPECT_EQ(readAll(m_folder.filePath(QStringLiteral("out.bin"))), QByteArray("xyzheab"));
}

TEST_F(CoreObjects, PaletteColoursAreListsOf256Colours)
{
    ASSERT_TRUE(openRyuu());
    value("sprites = project:fileByType(KV.FileType.Sprites):asSprites() palette = sprites.palettes:at(0)");
    // Both conversions are tried on the main file: it is source code, so asking for sprites gives
    // nil rather than an error.
    EXPECT_TRUE(value("return project:fileByType(KV.FileType.Main):asSprites() == nil "
                      "and project:fileByType(KV.FileType.Main):asSourceCode() ~= nil")
                    .toBool());
    // Lua lists count from 1, so entry 256 is the last colour.
    EXPECT_TRUE(value("local t = palette.colorTable return #t == 256 and t[256].alpha ~= nil").toBool());
    // Fewer colours in use than the palette's count may bring the count question: No keeps it.
    MessageBoxCloser answers;
    // The colours are read from the palette again after setting, so the comparison does not just
    // look at the script's own table t.
    EXPECT_TRUE(value("local t = palette.colorTable t[2] = KV.RGBA.new(1, 2, 3, 255) "
                      "palette:setColorTable(t, KV.ShareMode.NoShare) local back = palette.colorTable[2] "
                      "return back.red == 1 and back.green == 2 and back.blue == 3")
                    .toBool());

    // Each snippet has to be refused with a message containing the given text. The rows cover an
    // empty list, one of 255 (last entry set to nil), one of 257, a single colour that is no list
    // and an RGB in place of an RGBA, whose position 9 is named as Lua counts it. The last two
    // show that adding and inserting check their colours as well.
    const struct
    {
        const char* code;
        const char* error;
    } failures[] = {
        {"palette:setColorTable({}, KV.ShareMode.NoShare)", "SpritePalette.setColorTable: a list of 256 RGBA expected"},
        {"local t = palette.colorTable t[256] = nil palette:setColorTable(t, KV.ShareMode.NoShare)",
         "a list of 256 RGBA expected"},
        {"local t = palette.colorTable t[257] = t[1] palette:setColorTable(t, KV.ShareMode.NoShare)",
         "a list of 256 RGBA expected"},
        {"local t = palette.colorTable t[9] = KV.RGB.new() palette:setColorTable(t, KV.ShareMode.NoShare)",
         "colour 9 of the list is no RGBA"},
        {"palette:setColorTable(KV.RGBA.new(), KV.ShareMode.NoShare)", "a list of 256 RGBA expected"},
        {"sprites.palettes:add({KV.RGBA.new()}, nil, KV.ShareMode.NoShare)", "Palettes.add: a list of 256 RGBA expected"},
        {"sprites.palettes:insert(0, KV.RGBA.new(), nil, KV.ShareMode.NoShare)", "Palettes.insert: a list of 256 RGBA expected"},
    };
    // Taken before the refused calls and compared after them: a rejected add or insert must not
    // leave a palette behind, and the colour set earlier must still be there.
    const int count = value("return sprites.palettes.count").toInt();
    for (const auto& failure : failures)
        EXPECT_TRUE(error(failure.code).contains(QLatin1String(failure.error))) << failure.code;
    EXPECT_EQ(value("return sprites.palettes.count").toInt(), count);
    EXPECT_TRUE(value("return palette.colorTable[2].red == 1").toBool());
}

// How a handle's object is lost: by the script itself, or by the window closing its project.
enum class Lost { ByScript, ByClosing };

// Each row stores a handle in gone, loses the object behind it and expects a read, a write and a
// call through the handle to fail alike. Rows share the open project as long as it is usable, so a
// row finds the sprites as the rows before it left them; when a row has closed the project, the
// next one opens it again.
TEST_F(CoreObjects, AHandleWhoseObjectIsGoneIsALuaErrorNamingTheMember)
{
    const struct
    {
        const char* way;
        // Lua that sets `gone` and, unless the window closes the project, loses its object.
        const char* lose;
        // Tells the loop whether running lose is enough or the window has to close the project
        // afterwards.
        Lost lost;
        // What reads, writes and calls it, each with the member its error names.
        const char* read;
        // Can be a method call that changes the object, such as gone:setPropertyValue(0, 1), as
        // well as an assignment; the member name is cut out of both in the same way.
        const char* write;
        const char* call;
    } rows[] = {
        {"a sprite, its archive read again", "gone = sprites:at(0) sprites:fromFile(sprites.archive, sprites.fileName, 0, nil)",
         Lost::ByScript, "return gone.index", "gone.palette = nil", "gone:crop()"},
        {"a sprite, its project restored from a backup",
         "gone = sprites:at(1) assert(project.parent:backup('kept', nil)) "
         "local name = KV.Archive.instance(backups, true):entries(backups, KV.StringList.new(), KV.Filters.new() | "
         "KV.Filter.Files, KV.SortFlags.new()) for _, n in pairs(name) do kept = n:gsub('%.zip$', '') end "
         "assert(project.parent:restoreBackup(kept, nil))",
         Lost::ByScript, "return gone.imageIsShared", "gone.image = sprites:at(0).image", "gone:splitRGB()"},
        {"a sprite, its undone addition dropped by a removal",
         "gone = sprites:add(sprites.palettes:at(0):propertyValue(0), sprites:at(0).image, KV.ShareMode.NoShare) "
         "sprites:undo() sprites:remove(0)",
         Lost::ByScript, "return gone.isEmpty", "gone.palette = nil", "gone:duplicate()"},
        {"a palette, its undone addition dropped by a removal",
         "local first = sprites.palettes:at(0) gone = sprites.palettes:add(first.colorTable, first:propertyValue(0), "
         "KV.ShareMode.NoShare) sprites:undo() sprites.palettes:remove(0)",
         Lost::ByScript, "return gone.colorTable", "gone:setColorTable({}, KV.ShareMode.NoShare)", "gone:duplicate()"},
        {"a sprite, freed while a wizard waits for its answer",
         "gone = sprites:at(0) sprites:reset() local wizard = KV.wizard() wizard:addPage(KV.wizardPage()) wizard:exec()",
         Lost::ByScript, "return gone.parent", "gone.palette = nil", "gone:crop()"},
        {"a palette, its archive emptied", "gone = sprites.palettes:at(0) sprites:reset()", Lost::ByScript,
         "return gone.index", "gone:setPropertyValue(0, 1)", "gone:duplicate()"},
        {"a project file, its project closed", "gone = project:fileByType(KV.FileType.Sprites)", Lost::ByClosing,
         "return gone.fileName", "gone:reset()", "gone:undo()"},
        {"a sprite archive, its project closed", "gone = sprites", Lost::ByClosing, "return gone.count",
         "gone.selected = 0", "gone:at(0)"},
        {"a code document, its project closed", "gone = project:fileByType(KV.FileType.Main):asSourceCode()",
         Lost::ByClosing, "return gone.codec", "gone.title = 'x'", "gone:insertCode('x', 0)"},
        {"a document's root, its project closed", "gone = group.parent", Lost::ByClosing, "return gone.lineNo",
         "gone:remove()", "gone:childCount()"},
    };
    script->state().globals().set("backups", m_folder.filePath(QStringLiteral("chars/ryuu/backup")));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.way);
        KV::Project* project = window->currentProject();
        if (!project)
            project = openRyuu();
        ASSERT_TRUE(project);
        // The group is looked up anew for each row, because a pointer from an earlier row dies
        // with its project.
        KV::CodeDocument* definition = document(member(project, QStringLiteral("ryuu.def")));
        ASSERT_TRUE(definition);
        KV::GroupCode* group = nullptr;
        // Walks the text blocks up to the first one whose node is a group; the cast gives null for
        // other nodes and the loop moves on.
        for (QTextBlock block = definition->begin(); block.isValid() && !group; block = block.next())
            group = dynamic_cast<KV::GroupCode*>(definition->nodeInBlock(block));
        ASSERT_TRUE(group);
        script->state().globals().set("group", group);
        // Fetched again for each row, since a closed and reopened project has a different sprite
        // archive than the old global refers to.
        value("sprites = project:fileByType(KV.FileType.Sprites):asSprites()");
        // The deleter frees what is queued while the wizard's loop runs, as the window's would.
        QTimer::singleShot(0, [] {
            KV::ProgressiveDeleter::deleteAll();
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                dialog->accept();
        });
        value(row.lose);
        // The handle was taken by lose while the project was still open, so it is the closing that
        // makes it stale.
        if (row.lost == Lost::ByClosing)
            window->closeProject(project, false);
        // Works off the deletions still queued, so that the uses below meet objects that are
        // really gone and not merely waiting.
        KV::ProgressiveDeleter::deleteAll();
        for (const char* use : {row.read, row.write, row.call}) {
            // Cuts the member name out of the snippet: the text after the first dot or colon, up
            // to a space, bracket or equals sign. "gone.image = sprites:at(0).image" first gives
            // "image = sprites" and then "image"; "gone:crop()" gives "crop".
            const QString member = QString::fromLatin1(use).section(QRegularExpression(QStringLiteral("[.:]")), 1, 1)
                                       .section(QRegularExpression(QStringLiteral("[ (=]")), 0, 0);
            const QString message = error(use);
            // The type name between "the" and "object is gone" is left open, because it differs
            // from row to row.
            EXPECT_TRUE(message.contains(QLatin1Char('.') + member + QStringLiteral(": the "))
                        && message.contains(QLatin1String("object is gone")))
                << use << ": " << qPrintable(message);
        }
        // An emptied archive has nothing left to lose: the next row opens ryuu again.
        if (row.lost == Lost::ByScript && value("return sprites.count == 0").toBool())
            window->closeProject(project, false);
    }
}

TEST_F(CoreObjects, AValueInsertedPastTheEndOfAGroupIsAppendedAsOneUndoStep)
{
    KV::Project* project = openRyuu();
    ASSERT_TRUE(project);
    KV::CodeDocument* states = document(member(project, QStringLiteral("ryuu.cns")));
    ASSERT_TRUE(states);
    const QString text = QStringLiteral("[Data]\nlife = 1000\nattack = 100\n[Size]\nxscale = 1\n");
    // Replaces the loaded content with a small text of two groups, so that the place of the new
    // line and the values counted are known exactly.
    states->fromString(text);
    auto* group = dynamic_cast<KV::GroupCode*>(states->nodeInBlock(states->begin()));
    ASSERT_TRUE(group);
    ASSERT_EQ(group->valueCount(), 2u);
    script->state().globals().set("group", group);
    // Indices below and beyond the range give an empty name instead of an error.
    EXPECT_TRUE(value("return group:propertyName(-1) == '' and group:propertyName(1000) == ''").toBool());
    EXPECT_TRUE(value("return group:insertValue(99, 'x', '1', false) ~= nil").toBool());
    // Index 99 is past the two values, so the line goes after "attack", the last of them, and
    // before [Size], not to the end of the document. The expected line begins with a semicolon, as
    // inserted with false as the last argument.
    EXPECT_EQ(states->toPlainText(), QStringLiteral("[Data]\nlife = 1000\nattack = 100\n;x = 1\n[Size]\nxscale = 1\n"));
    states->undo();
    // A single undo() has to bring back the exact text; had the insertion been recorded in several
    // steps, part of it would remain.
    EXPECT_EQ(states->toPlainText(), text);
}

TEST_F(CoreObjects, ADefinitionBlockCountsItsValuesApartFromItsSubBlocks)
{
    KV::Project* project = openRyuu();
    ASSERT_TRUE(project);
    KV::CodeDocument* states = document(member(project, QStringLiteral("ryuu.cns")));
    ASSERT_TRUE(states);
    states->fromString(QStringLiteral("[Statedef 0]\ntype = S\nphysics = S\n[State 0, a]\ntype = Null\ntrigger1 = 1\n"));
    script->state().globals().set("group", dynamic_cast<KV::GroupCode*>(states->nodeInBlock(states->begin())));
    // The values are type and physics of [Statedef 0]; the [State 0, a] block counts as its one
    // child, and the two lines in it are left out. valueAt() counts from 0, so 1 is physics and 2
    // is already nil.
    const QVariantList found = values("return group.valueCount, group:valueAt(1).text, group:valueAt(2) == nil, "
                                      "group:childCount(), #group.values");
    EXPECT_EQ(found, (QVariantList{2, QStringLiteral("physics"), true, 1, 2}));
}

TEST_F(CoreObjects, AProjectOpenedOutsideTheHistoryKeepsItsFileNames)
{
    const QString folder = copyFolder(KVTest::fixturePath(QStringLiteral("chars/raptor")), QStringLiteral("chars/raptor"));
    const QString projectPath = QStringLiteral("project_path");
    // A marker value: whether it is still there after opening shows if the window stored a new
    // project path.
    window->setOption(projectPath, QStringLiteral("/before"));
    const QStringList history = window->history()->files();
    script->state().globals().set("path", folder + QStringLiteral("/raptor.def"));
    script->state().globals().set("folder", folder);
    // The quiet pass has to come first: opening with false changes the history and the stored
    // path, after which they no longer match what was noted above.
    for (const bool quiet : {true, false}) {
        SCOPED_TRACE(quiet);
        script->state().globals().set("quiet", quiet);
        // Every member bound to its own file, written back there as it was read.
        const QVariantList results = values(R"lua(
local project = KV.projectFromFile(path, quiet)
local named, written = 0, 0
for _, file in ipairs(project:files()) do
    if file.fileExists and file.fileName:sub(1, #folder) == folder then named = named + 1 end
    if file:toFile(file.archive, file.fileName, 0, nil) then written = written + 1 end
end
return #project:files(), named, written
)lua");
        ASSERT_EQ(results.size(), 3);
        // At least six members are expected, and the equal counts below then mean that each one
        // lies in the copied folder and could be written back. The minimum keeps an empty project
        // from passing with three zeros.
        EXPECT_GE(results.at(0).toInt(), 6);
        EXPECT_EQ(results.at(1).toInt(), results.at(0).toInt());
        EXPECT_EQ(results.at(2).toInt(), results.at(0).toInt());
        // Saving without an edit must not alter a byte, so each file of the copy is compared with
        // its fixture.
        for (const QString& name : QDir(folder).entryList(QDir::Files))
            EXPECT_EQ(readAll(folder + QLatin1Char('/') + name),
                      readAll(KVTest::fixturePath(QStringLiteral("chars/raptor/") + name)))
                << name.toStdString();
        // Compares two truth values: the history must be unchanged when quiet is true and must
        // have changed when it is false. The same goes for the stored path.
        EXPECT_EQ(window->history()->files() == history, quiet);
        EXPECT_EQ(window->option(projectPath, QString()).toString() == QLatin1String("/before"), quiet);
        // Closed so that the second pass opens the same path afresh.
        window->closeProject(window->currentProject(), false);
    }
}

TEST_F(CoreObjects, AShiftJisLineReadAndWrittenBackSavesTheSameBytes)
{
    const QString folder = copyFolder(KVTest::corpusPath(QStringLiteral("chars/gilius")), QStringLiteral("chars/gilius"));
    const QString path = folder + QStringLiteral("/gilius.st");
    const QByteArray original = readAll(path);
    const QList<QByteArray> lines = original.split('\n');
    int line = 0;
    // Searches the raw bytes for the first line holding 0x82, a lead byte of two-byte characters
    // in Shift-JIS, so that the line tested cannot be plain ASCII. The assertion after the loop
    // stops the test if there is none.
    while (line < lines.size() && !lines.at(line).contains('\x82'))
        ++line;
    ASSERT_LT(line, lines.size());
    // Splitting at the newline leaves a carriage return on lines ending in CR LF; it is removed
    // because the text selected in the editor has no line ending.
    const QString expected = QTextCodec::codecForName("Shift-JIS")->toUnicode(lines.at(line)).remove(QLatin1Char('\r'));

    script->state().globals().set("path", folder + QStringLiteral("/gilius.def"));
    // The index counts from 0 and so equals the number of NextLine moves the script makes from the
    // start of the document.
    script->state().globals().set("line", line);
    // The script selects the line and inserts its own text over it. That leaves the content equal
    // but marks the document as modified, and the text passes from the document to Lua and back
    // before toFile() encodes it.
    const QVariantList results = values(R"lua(
local project = KV.projectFromFile(path, false)
local states
for _, file in ipairs(project:files()) do
    if file.fileName:lower():match('gilius%.st$') then states = file:asSourceCode() end
end
local cursor = states.cursor
cursor:movePosition(KV.MoveOperation.Start, KV.MoveMode.MoveAnchor, 1)
cursor:movePosition(KV.MoveOperation.NextLine, KV.MoveMode.MoveAnchor, line)
cursor:select(KV.SelectionType.LineUnderCursor)
local text = cursor.selectedCode
cursor:insertCode(text)
return text, states.isModified, states:toFile(states.archive, states.fileName, 0, nil), states.codec
)lua");
    ASSERT_EQ(results.size(), 4);
    EXPECT_EQ(results.at(0).toString(), expected);
    EXPECT_TRUE(results.at(1).toBool());
    EXPECT_TRUE(results.at(2).toBool());
    EXPECT_EQ(results.at(3).toString(), QStringLiteral("Shift_JIS"));
    // Compares the whole file, so a change of line endings or of characters on other lines would
    // show as well.
    EXPECT_EQ(readAll(path), original);
}

} // namespace
