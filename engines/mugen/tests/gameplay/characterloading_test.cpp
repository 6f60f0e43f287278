// Loading characters from a game folder: set A in full, the corpus characters that carry
// their files (sound off), the ones that stop at a missing file, the cache by use count,
// and definitions that break the loader's steps.
#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/animation/manimations.h"
#include "engine/gameplay/character/mcharacterdata.h"
#include "engine/gameplay/character/mcharacterloader.h"
#include "engine/gameplay/character/mcharacters.h"
#include "engine/platform/msprites.h"
#include "engine/platform/mpalette.h"
#include "engine/states/mstatedef.h"

#include "gameplay/charactertext.h"
#include "gameplay/damagedcopies.h"
#include "gameplay/gamefolder.h"

#include "support/enginedocument.h"
#include "support/kvtest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextCodec>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using Engine::MCharacterData;
using Engine::g_system;

// Puts the loader's raw pointer into an MReleased, so a test can check it as a condition and need
// not give the character back by hand.
Engine::MReleased<MCharacterData> load(const char* folder, const char* def)
{
    return Engine::MReleased<MCharacterData>(g_system->loadCharacter(folder, def));
}

TEST(CharacterLoading, EveryCharacterOfSetALoads)
{
    GameFolder game("content");
    ASSERT_TRUE(game.started());
    for (const char* name : {"raptor", "ryuu", "sonic"}) {
        const std::string folder = std::string("chars/") + name + "/";
        const std::string def = std::string(name) + ".def";
        Reports reports;
        auto data = load(folder.c_str(), def.c_str());
        ASSERT_TRUE(data) << name << reports.errors() << Reports::log();
        EXPECT_TRUE(data->sprites);
        EXPECT_TRUE(data->animations);
        EXPECT_GT(data->stateDefs->count(), 0u);
        EXPECT_GT(data->commands.count, 0u);
        // Only the two low bits are compared; higher status bits may be set without failing the
        // test.
        EXPECT_EQ(data->status & 3, 1);
    }
}

// Version 1 sprites sharing the palette of sprite 0,0 or 9000,0 take the first palette file.
TEST(CharacterLoading, RaptorsSpritesTakeTheCharacterPalette)
{
    // Declared before the character and so destroyed after it: locals go in reverse order, and the
    // character is given back while the game still stands.
    GameFolder game("content");
    ASSERT_TRUE(game.started());
    auto raptor = load("chars/raptor/", "raptor.def");
    ASSERT_TRUE(raptor);
    const Engine::MSprites& sprites = *raptor->sprites;
    // find() gives an index, negative when the pair is absent. Each result is therefore asserted
    // to be 0 or more before itemAt() uses it or a sprite is compared with it.
    const int first = sprites.m_palettes->find(1, 1);
    ASSERT_GE(first, 0);
    const int stand = sprites.m_sprites->find(0, 0);
    ASSERT_GE(stand, 0);
    // A sprite keeps its palette as an index into m_palettes, so comparing it with the index found
    // above shows that both mean the same entry, not merely equal colours.
    EXPECT_EQ(sprites.m_sprites->itemAt(stand)->m_palette, first);
    const int portrait = sprites.m_sprites->find(9000, 0);
    ASSERT_GE(portrait, 0);
    EXPECT_EQ(sprites.m_sprites->itemAt(portrait)->m_palette, first);
}

TEST(CharacterLoading, CommonStatesComeFromTheGameData)
{
    GameFolder game("content");
    ASSERT_TRUE(game.started());
    auto ryuu = load("chars/ryuu/", "ryuu.def");
    ASSERT_TRUE(ryuu);
    // data/common1.cns holds the get-hit states.
    EXPECT_GE(ryuu->stateDefs->find(5000, 0), 0);
}

TEST(CharacterLoading, CorpusCharactersWithTheirFilesLoad)
{
    GameFolder game("corpus");
    ASSERT_TRUE(game.started());
    const char* const characters[][2] = {
        {"chars/2002_rugal/", "2002_rugal.def"}, {"chars/m2y/", "m2y.def"},
        {"chars/gilius/", "gilius.def"},         {"chars/jahlil/", "jahlil.def"},
        {"chars/Syo Kirishima/", "Syo Kirishima.def"},
    };
    // The check in this loop is an EXPECT, so one character that fails to load does not hide the
    // result of those after it.
    for (const auto& c : characters) {
        Reports reports;
        auto data = load(c[0], c[1]);
        EXPECT_TRUE(data) << c[1] << "\n" << reports.errors();
    }
}

// The corpus characters' definitions (storyboards left out), as folder and file name.
std::vector<std::pair<std::string, std::string>> corpusCharacters()
{
    std::vector<std::pair<std::string, std::string>> found;
    const QDir chars(KVTest::corpusPath(QStringLiteral("chars")));
    for (const QFileInfo& folder : chars.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        for (const QFileInfo& def : QDir(folder.filePath()).entryInfoList({"*.def", "*.DEF"}, QDir::Files)) {
            // A DEF counts as a character when "[files]" occurs anywhere in its lowered text,
            // which accepts the header in any spelling of its case.
            if (KVTest::readFile(def.filePath()).toLower().contains("[files]"))
                found.emplace_back("chars/" + folder.fileName().toStdString() + "/", def.fileName().toStdString());
        }
    }
    return found;
}

// Whether a folder holds a file of the name, its case ignored.
bool holds(const QString& folder, const QString& name)
{
    // QFileInfo splits the joined path, so a name may carry a subfolder. For the folder "chars/x"
    // and the name "sub/a.cns" the files of chars/x/sub are listed and compared with "a.cns". Only
    // that last part ignores case; the folders are looked up as spelled.
    const QFileInfo wanted(folder + "/" + name);
    for (const QString& entry : wanted.dir().entryList(QDir::Files))
        if (entry.compare(wanted.fileName(), Qt::CaseInsensitive) == 0)
            return true;
    // A folder that does not exist lists no entries and ends here as well.
    return false;
}

// The complete ones load; the rest read their commands, constants and states without an
// error and stop at the first file the corpus lacks, naming it.
TEST(CharacterLoading, OtherCorpusCharactersLoadOrStopAtTheirFirstMissingFile)
{
    GameFolder game("corpus");
    ASSERT_TRUE(game.started());
    // These five must load in full in CorpusCharactersWithTheirFilesLoad, so they are skipped
    // here. The match is by file name alone, without the folder. A character added to one list
    // belongs in the other too, or it may pass here by stopping at a missing file.
    const std::set<std::string> listed = {"2002_rugal.def", "m2y.def", "gilius.def", "jahlil.def", "Syo Kirishima.def"};
    const std::string missing = "Can't read file ";
    int stopped = 0;
    for (const auto& c : corpusCharacters()) {
        if (listed.count(c.second))
            continue;
        Reports reports;
        auto data = load(c.first.c_str(), c.second.c_str());
        const std::string errors = reports.errors();
        EXPECT_EQ(errors.find("Error in"), std::string::npos) << c.second << ": " << errors;
        if (data) {
            EXPECT_TRUE(data->sprites && data->animations) << c.second;
            continue;
        }
        ++stopped;
        // The search runs from the end, so with several such messages the last one is examined.
        const std::size_t at = errors.rfind(missing);
        ASSERT_NE(at, std::string::npos) << c.second << ": " << errors;
        ASSERT_EQ(errors.back(), '\n') << c.second;
        // Cuts the file name out between the message and the final newline. For "Can't read file
        // gone.cmd\n" the message starts at 0 and is 16 long, the whole text is 25 long, and 25 -
        // 0 - 16 - 1 = 8 characters remain: "gone.cmd". The two assertions above are needed first:
        // without a match or a closing newline the arithmetic would cut wrongly.
        const QString name = QString::fromStdString(errors.substr(at + missing.size(), errors.size() - at - missing.size() - 1));
        // The name must be absent from the character's own folder and from the game's data folder.
        // If either held it in any case, the load would have stopped at a file that is there.
        EXPECT_FALSE(holds(game.path() + "/" + QString::fromStdString(c.first), name)) << c.second << ": " << errors;
        EXPECT_FALSE(holds(game.path() + "/data", name)) << c.second << ": " << errors;
    }
    // Guards against an empty run: if the corpus folder were not found, the loop would have no
    // rounds and every check inside it would pass unseen.
    EXPECT_GE(stopped, 20);
}

TEST(CharacterLoading, TheCacheCountsUses)
{
    GameFolder game("content");
    ASSERT_TRUE(game.started());
    Engine::MCharacters& table = *g_system->characters;
    // Both entries name the same files on purpose. The table keeps data for each entry, not for
    // each path, so with a limit of 1 loading the second has to push out the first.
    table.count = 2;
    std::strcpy(table.chars[0].folder, "chars/ryuu/");
    std::strcpy(table.chars[0].defFile, "ryuu.def");
    std::strcpy(table.chars[1].folder, "chars/ryuu/");
    std::strcpy(table.chars[1].defFile, "ryuu.def");
    g_system->charCacheLimit = 1;
    // This overload takes a table index and its uses are counted by the table. The pointer is
    // therefore not put into an MReleased, as load() does, but given back with
    // releaseCachedChar().
    MCharacterData* first = g_system->loadCharacter(0);
    ASSERT_TRUE(first);
    EXPECT_EQ(g_system->loadCharacter(0), first);
    EXPECT_EQ(table.chars[0].cacheCount, 2);
    // Each call undoes one of the two loads, taking the count from 2 to 0. The data stays in the
    // entry at 0, ready for another use, until its place is needed.
    g_system->releaseCachedChar(0, 0);
    g_system->releaseCachedChar(0, 0);
    EXPECT_EQ(table.chars[0].cacheCount, 0);
    EXPECT_TRUE(table.chars[0].data);
    // The cache is full and the first entry idle: the second takes its place.
    ASSERT_TRUE(g_system->loadCharacter(1));
    EXPECT_FALSE(table.chars[0].data);
    EXPECT_EQ(table.loadedCount, 1);
    // Entry 1 is still in use here, since its load was never given back, and releaseChars() drops
    // it all the same.
    g_system->releaseChars();
    EXPECT_EQ(table.loadedCount, 0);
}

// Learned hints are never written into the content, and releasing a character whose hints
// hold tables says nothing about it, as a character without tables.
TEST(CharacterLoading, ReleasingNeverWritesLearnedHints)
{
    GameFolder game("corpus");
    ASSERT_TRUE(game.started());
    // In a read-only folder nothing could be written anyway, and the comparison at the end would
    // prove nothing.
    ASSERT_TRUE(g_system->gameDirWritable);
    const QString aiPath = KVTest::corpusPath(QStringLiteral("chars/Syo Kirishima/aistate.cns"));
    const QByteArray before = KVTest::readFile(aiPath);
    Engine::MCharacters& table = *g_system->characters;
    table.count = 1;
    std::strcpy(table.chars[0].folder, "chars/Syo Kirishima/");
    std::strcpy(table.chars[0].defFile, "Syo Kirishima.def");
    // The first round releases the character with its tables, the second after they were reset.
    // The second load must bring the tables back from the files, or the assertion on hasTables()
    // stops the test.
    for (const bool withTables : {true, false}) {
        MCharacterData* data = g_system->loadCharacter(0);
        ASSERT_TRUE(data);
        ASSERT_TRUE(data->aiHints.hasTables());
        if (!withTables)
            data->aiHints.reset();
        // Created after the load, so only messages of the release itself are compared with the
        // empty string.
        Reports reports;
        g_system->releaseChar(&table.chars[0]);
        EXPECT_EQ(reports.errors(), std::string()) << withTables;
    }
    EXPECT_EQ(KVTest::readFile(aiPath), before);
}

// The project's open DEF reaches the loader in the document's own encoding, unsaved text
// included, so a GBK name reads as its author wrote it.
TEST(CharacterLoading, TheProjectsMainFileKeepsItsEncoding)
{
    const QString text = QString::fromUtf8("[Info]\nname = \"\u65b01\"\n[Files]\nst3 = \u65b01.cns\n");
    EngineDocument document(0);
    document.fromString(text);
    document.setCodec("GBK");
    Engine::MFile file;
    ASSERT_TRUE(Engine::MCharacterLoader::openDocument(file, document));
    QByteArray read(int(file.size()), 0);
    ASSERT_EQ(file.read(read.data(), 1, std::size_t(read.size())), std::size_t(read.size()));
    // The bytes are compared, not decoded text: U+65B0 takes two bytes in GBK and three in UTF-8,
    // so a file handed over as UTF-8 would differ in length already.
    EXPECT_EQ(read, QTextCodec::codecForName("GBK")->fromUnicode(text));
}

// The def text is written to a.def, and message has to occur somewhere in the reported errors;
// name only labels a failure.
struct BrokenCase
{
    const char* name;
    QByteArray def;
    const char* message;
};

// A folder holding one DEF and what it names.
class CharacterFolder
{
public:
    explicit CharacterFolder(const QString& game) : m_folder(game + "/chars/broken/")
    {
        QDir().mkpath(m_folder);
        write("a.cmd", "[Command]\nname=\"x\"\ncommand=a\n[Statedef -1]\n");
        write("a.cns", "[Data]\nlife=1000\nattack=100\ndefence=100\nairjuggle=15\nfall.defence_up=50\n"
                       "liedown.time=60\n[Size]\nground.back=15\nground.front=16\nair.back=12\nair.front=12\n"
                       "[Velocity]\n[Movement]\nyaccel=.44\nstand.friction=.85\ncrouch.friction=.82\n");
        // Has no [Statedef], so a DEF that names it as its st file gets past the commands and
        // constants and fails at the states.
        write("none.cns", "[Data]\n");
    }
    void write(const QString& name, const QByteArray& text)
    {
        QFile file(m_folder + name);
        // WriteOnly on its own truncates an existing file, so a.def can be rewritten for each case
        // without a tail of the longer text before it.
        file.open(QIODevice::WriteOnly);
        file.write(text);
    }

private:
    QString m_folder;
};

TEST(CharacterLoading, BrokenDefinitionsFailWithTheirMessage)
{
    GameFolder game("content");
    ASSERT_TRUE(game.started());
    CharacterFolder folder(game.path());
    const QByteArray files = "[Files]\ncmd=a.cmd\ncns=a.cns\n";
    // Up to "no statedef", each DEF gets one step further than the one before: [Info], [Files],
    // the name, the command file, the states. The last case ends with the same message as the one
    // before it, which shows that local coordinates of 0,0 do not stop the load themselves.
    const BrokenCase cases[] = {
        {"no info", "[Files]\n", "Can't access [Info]\n"},
        {"no files", "[Info]\nname=\"a\"\n", "Can't access [Files]\n"},
        {"no name", "[Info]\n[Files]\n", "Cannot find parameter: name\n"},
        {"missing cmd", "[Info]\nname=\"a\"\n[Files]\ncmd=gone.cmd\n", "Can't read file gone.cmd\n"},
        {"no statedef", "[Info]\nname=\"a\"\n" + files + "st=none.cns\n", "Need at least one statedef\n"},
        {"localcoord zero", "[Info]\nname=\"a\"\nlocalcoord=0,0\n" + files + "st=none.cns\n",
         "Need at least one statedef\n"},
    };
    for (const BrokenCase& c : cases) {
        folder.write("a.def", c.def);
        Reports reports;
        EXPECT_FALSE(load("chars/broken/", "a.def")) << c.name;
        // A search rather than a comparison, as the loader may report more lines around the
        // expected one.
        EXPECT_NE(reports.errors().find(c.message), std::string::npos) << c.name << ": " << reports.errors();
    }
}

// ryuu's files beside a DEF a test writes.
class RyuuCopy
{
public:
    explicit RyuuCopy(const QString& game) : m_folder(game + "/chars/damaged/")
    {
        QDir().mkpath(m_folder);
        // The files are links to the fixtures, and ryuu.def alone is linked under another name,
        // original.def. That leaves the name ryuu.def free for write(), which so creates a file of
        // its own. Linked under its own name, it would be opened through the link and the fixture
        // overwritten.
        const QDir ryuu(KVTest::fixturePath(QStringLiteral("chars/ryuu")));
        for (const QFileInfo& entry : ryuu.entryInfoList(QDir::Files))
            QFile::link(entry.absoluteFilePath(), m_folder + entry.fileName().replace("ryuu.def", "original.def"));
    }
    void write(const QByteArray& def) const
    {
        QFile file(m_folder + "ryuu.def");
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(def);
    }

private:
    QString m_folder;
};

// Truncated and damaged DEFs, a megabyte name and local coordinates of 0,0: a character or
// a failed load the log reports, never a crash.
TEST(CharacterLoading, DamagedDefinitionsLoadOrFail)
{
    GameFolder game("content");
    ASSERT_TRUE(game.started());
    RyuuCopy copy(game.path());
    const QByteArray def = KVTest::readFile(KVTest::fixturePath(QStringLiteral("chars/ryuu/ryuu.def")));
    ASSERT_FALSE(def.isEmpty());
    std::vector<QByteArray> defs = GameplayTest::damagedCopies(def);
    QByteArray named = def;
    // replace() changes its object in place, so it works on a copy and def stays whole for the
    // last part of the test. The inner replace() puts the closing quote in front of the line's
    // newline, which makes the name a quoted one, a megabyte long.
    defs.push_back(named.replace("name = \"Ryuu\"", GameplayTest::megabyteLine("name = \"").replace("\n", "\"\n")));
    for (std::size_t i = 0; i < defs.size(); ++i) {
        copy.write(defs[i]);
        // A new one each round empties the log ring, so the message of an earlier failure cannot
        // stand in for this round's.
        Reports reports;
        if (!load("chars/damaged/", "ryuu.def"))
            EXPECT_NE(Reports::log().find("Character ryuu.def failed to load"), std::string::npos) << i;
    }
    // Local coordinates below 1 become 1.
    QByteArray zero = def;
    // The semicolon is part of the text replaced, which turns the commented-out line into an
    // active one. Should the fixture lose that line, replace() would change nothing and the load
    // would run with the DEF as it is.
    copy.write(zero.replace(";localcoord = 384", "localcoord = 0,0"));
    auto data = load("chars/damaged/", "ryuu.def");
    ASSERT_TRUE(data);
    EXPECT_EQ(data->coordinateWidth, 1);
    EXPECT_EQ(data->coordinateHeight, 1);
}

} // namespace
