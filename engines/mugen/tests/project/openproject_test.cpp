/*
 * Opens definitions from disk and checks the project that results: its type, its members and the
 * values read from them. A table lists what is expected of the fixture definitions; one test holds
 * the table against the folder and another opens each row. The remaining tests look closer at
 * single projects, such as palettes, storyboards, variable usage and backgrounds, or at paths that
 * must give no project. Projects come from ProjectTest::open() and are closed by the deleter of
 * the Project pointer.
 */
#include "support/projectfixture.h"

#include "animation/manimations.h"
#include "animation/mframe.h"
#include "background/mbackgrounddef.h"
#include "background/mbackgrounds.h"
#include "document/mcodedocument.h"
#include "document/mvarcodedocument.h"
#include "plugin/mengine.h"
#include "media/mpalette.h"
#include "media/mpalettes.h"
#include "media/msprites.h"
#include "nodes/mgroupdef.h"
#include "parser/mcodefile.h"
#include "project/mproject.h"

#include "support/kvtest.h"

#include "kv/archive/filesystemarchive.h"
#include "kv/code/animationcode.h"
#include "kv/media/sprite.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

using ProjectTest::members;
using ProjectTest::open;
using Project = std::unique_ptr<MProject, ProjectTest::ProjectDeleter>;
using Members = QList<QPair<int, QString>>;

// One row of the table below: a definition's path from the fixture root, the project type it must
// open as, and the members expected of it.
struct Unit
{
    const char* definition;
    int type;
    // Pairs of member type and file name, compared as a list, so order and repeats count:
    // sonic.def must give three entries of type 4 in exactly this sequence.
    Members members;
};

// What each definition of the fixture set names and what of it exists (names as the disk
// holds them, relative to the definition's folder).
const Unit units[] = {
    {"chars/raptor/raptor.def", MProject::Character,
     {{3, "raptor.air"}, {1, "raptor.sff"}, {2, "raptor.snd"}, {6, "raptor.cmd"}, {4, "raptor.cns"}}},
    {"chars/ryuu/ryuu.def", MProject::Character,
     {{6, "ryuu.cmd"}, {4, "ryuu.cns"}, {1, "ryuu.sff"}, {3, "ryuu.air"}, {2, "ryuu.snd"}}},
    {"chars/sonic/sonic.def", MProject::Character,
     {{6, "sonic.cmd"}, {4, "sonic.cns"}, {4, "attack.cns"}, {4, "common1.cns"}, {1, "sonic.sff"},
      {3, "sonic.air"}, {2, "sonic.snd"}}},
    {"chars/EvilKen/storyboard/evilkenintro.def", MProject::Storyboard, {{1, "evilkenintro.sff"}}},
    {"stages/LightHouse1.1.def", MProject::Stage, {{1, "LightHouse.sff"}}},
    {"stages/mrhodesert.def", MProject::Stage, {{1, "mrhodesert.sff"}}},
    {"stages/pacman.def", MProject::Stage, {{1, "pacman.sff"}}},
    {"data/3S/intro.def", MProject::Storyboard, {{1, "intro.sff"}}},
    {"data/3S/select.def", MProject::Select, {}},
    {"data/3S/sf3ts_lifebars.def", MProject::Fight, {{1, "sf3ts_lifebars.sff"}, {2, "sf3ts_lifebars.snd"}}},
    {"data/3S/system.def", MProject::Motif,
     {{1, "system.sff"},
      {2, "system.snd"},
      {9, "sf3ts_lifebars.def"},
      {8, "select.def"},
      {10, "../../font/f-4x6.fnt"},
      {10, "../../font/f-6x9.fnt"},
      {10, "../../font/jg.fnt"},
      {10, "QOH_BIG.FNT"}}},
    {"font/COMBOP1.def", MProject::Font, {}},
    {"font/NAME_LIFEBAR.def", MProject::Font, {}},
    {"font/POWERBAR_P1.def", MProject::Font, {}},
    {"font/POWERBAR_P2.def", MProject::Font, {}},
    {"font/SYSTEM_FONT.def", MProject::Font, {}},
    {"font/TIMER.def", MProject::Font, {}},
    {"font/f-4x6.def", MProject::Font, {}},
};

QString fixture(const char* relative)
{
    return KVTest::fixturePath(QString::fromLatin1(relative));
}

// This guards one direction only: a definition added to the fixtures without a row fails here. A
// row whose file is gone fails in the next test, where the project does not open.
TEST(OpenProject, TheTableCoversEveryDefinitionOfTheFixtures)
{
    QStringList listed;
    for (const Unit& unit : units)
        listed << QString::fromLatin1(unit.definition);
    // An empty relative path gives the fixture root, from which the table's paths are counted.
    const QString root = KVTest::fixturePath(QString());
    QDirIterator it(root, {QStringLiteral("*.def")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        EXPECT_TRUE(listed.contains(QDir(root).relativeFilePath(it.next()))) << it.filePath().toStdString();
}

TEST(OpenProject, EveryDefinitionOpensAsItsProjectWithTheMembersItNames)
{
    for (const Unit& unit : units) {
        SCOPED_TRACE(unit.definition);
        Project project(open(fixture(unit.definition)));
        // A definition that does not open ends the test here, so the rows after it go unchecked
        // until it is mended.
        ASSERT_TRUE(project);
        EXPECT_EQ(project->type(), unit.type);
        Members expected;
        for (const auto& member : unit.members)
            expected.append({member.first, member.second});
        EXPECT_EQ(members(*project), expected);
        // Every member that is loaded holds the file the list names.
        for (const auto& member : expected) {
            // Members of higher types are listed but not looked up as loaded files. For system.def
            // this passes over the entries 8, 9 and 10 and leaves its sprite and sound files to be
            // found.
            if (member.first > MProject::CommandFile)
                continue;
            bool found = false;
            // Only the last part of the path is compared, since the project holds a full path and
            // the table a relative one. A type can have several files, as the states of sonic.def
            // do, so one match among them is enough.
            for (KV::ProjectFile* file : project->filesByType(member.first))
                found = found || QFileInfo(file->fileName()).fileName() == QFileInfo(member.second).fileName();
            EXPECT_TRUE(found) << member.second.toStdString();
        }
    }
}

TEST(OpenProject, ACharacterRegistersItsStateFileOnceAndItsPalettes)
{
    Project project(open(fixture("chars/raptor/raptor.def")));
    ASSERT_TRUE(project);
    EXPECT_EQ(project->filesByType(MProject::StateFile).size(), 1);
    QMap<unsigned, QString> palettes;
    // The map goes from palette number to file name: key 10 must give raptor10.act.
    project->paletteFileList(palettes);
    EXPECT_EQ(palettes.size(), 12);
    EXPECT_EQ(palettes.value(10), QStringLiteral("raptor10.act"));
    auto* sprites = dynamic_cast<MSprites*>(project->file(MProject::SpriteFile));
    ASSERT_TRUE(sprites);
    // The archive's own 1,1 takes the first file's colours; the others come after it.
    const MPalettes* list = sprites->paletteList();
    // The numbers are gathered in list order, so the comparison fails as well on a second palette
    // 1,1 or on files appended out of order.
    QList<int> characterPalettes;
    for (unsigned i = 0; i < list->count(); ++i)
        if (list->palette(i)->subItem().group == 1)
            characterPalettes << list->palette(i)->subItem().number;
    EXPECT_EQ(characterPalettes, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    // Loading the palettes is no edit.
    EXPECT_FALSE(sprites->isModified());
}

TEST(OpenProject, ACharacterListsTheStoryboardsItsArcadeBlockNames)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The arcade block names two storyboards. The first exists under a different case, intro.def
    // against Intro.def on disk, and must be listed with the disk's spelling; the second does not
    // exist and must be left out.
    const std::pair<const char*, const char*> files[] = {
        {"hero.def", "[Info]\nname = \"Hero\"\n\n[Files]\ncmd = hero.cmd\n\n[Arcade]\n"
                     "intro.storyboard = intro.def\nending.storyboard = missing.def\n"},
        {"hero.cmd", "[Command]\nname = \"a\"\ncommand = a\n"},
        {"Intro.def", "[SceneDef]\nspr = intro.sff\n"},
    };
    for (const auto& [name, text] : files) {
        // The file object ends with each round, which closes the file and writes out its bytes
        // before the project is opened.
        QFile file(folder.filePath(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(text) > 0);
    }
    Project project(open(folder.filePath(QStringLiteral("hero.def"))));
    ASSERT_TRUE(project);
    EXPECT_EQ(members(*project), (Members{{6, QStringLiteral("hero.cmd")}, {11, QStringLiteral("Intro.def")}}));
}

TEST(OpenProject, StateAndCommandMembersKeepTheirVariableUsage)
{
    Project project(open(fixture("chars/ryuu/ryuu.def")));
    ASSERT_TRUE(project);
    MVarCodeDocument* states = nullptr;
    // The document is picked by name, as a character can have several state files; each of them
    // must be of the type that tracks variables.
    for (KV::ProjectFile* file : project->filesByType(MProject::StateFile)) {
        auto* document = dynamic_cast<MVarCodeDocument*>(file);
        ASSERT_TRUE(document);
        if (QFileInfo(document->fileName()).fileName() == QLatin1String("ryuu.cns"))
            states = document;
    }
    ASSERT_TRUE(states);
    // The usage is brought up to date before it is queried. The direct connection runs the method
    // within this call, so uses() below sees its result.
    ASSERT_TRUE(QMetaObject::invokeMethod(states, "updateVars", Qt::DirectConnection));
    QList<int> numbers;
    // Asks which groups use integer variable 59; the expected answer is the groups numbered 181
    // and 195, in that order.
    for (const MGroupDef* def : states->uses(MVarUsage::Integer, 59))
        numbers << def->number();
    EXPECT_EQ(numbers, (QList<int>{181, 195}));
    for (KV::ProjectFile* file : project->filesByType(MProject::CommandFile))
        EXPECT_TRUE(dynamic_cast<MVarCodeDocument*>(MCodeDocument::documentOf(file)));
}

TEST(OpenProject, WithoutSoundsAndStatesACharacterLoadsTheRest)
{
    // The extra flag is added to the program's usual ones, so whatever else is missing from the
    // project would be a failure and not a matter of other options.
    Project project(open(fixture("chars/raptor/raptor.def"), ProjectTest::ProgramFlags | MProject::OpenWithoutSoundsAndStates));
    ASSERT_TRUE(project);
    EXPECT_TRUE(project->filesByType(MProject::SoundFile).isEmpty());
    EXPECT_TRUE(project->filesByType(MProject::StateFile).isEmpty());
    EXPECT_EQ(project->filesByType(MProject::SpriteFile).size(), 1);
    EXPECT_EQ(project->filesByType(MProject::AnimationFile).size(), 1);
    EXPECT_EQ(project->filesByType(MProject::CommandFile).size(), 1);
    // The animation member lists its actions, whose frames find their sprites.
    auto* animations = dynamic_cast<MAnimations*>(project->file(MProject::AnimationFile));
    ASSERT_TRUE(animations);
    // The row is negative when no action has that number, and it must be checked before the cast:
    // a negative value turned unsigned would be a huge index.
    const int row = animations->find(0, 3200);
    ASSERT_GE(row, 0);
    // The first frame of action 3200 must lead to sprite 410,1, which shows that animations and
    // sprites are linked although sounds and states were left out.
    const auto* frame = static_cast<const MFrame*>(animations->at(unsigned(row))->frameAt(0));
    ASSERT_TRUE(frame && frame->sprite());
    EXPECT_EQ(frame->sprite()->property(QStringLiteral("Identifier")).toString(), QStringLiteral("410,1"));
}

TEST(OpenProject, AStageListsItsBackgroundsAndActions)
{
    Project project(open(fixture("stages/pacman.def")));
    ASSERT_TRUE(project);
    auto* backgrounds = dynamic_cast<MBackgrounds*>(project->file(MProject::BackgroundFile));
    ASSERT_TRUE(backgrounds);
    // Stops the test unless there is exactly one definition, because first() on an empty list is
    // undefined.
    ASSERT_EQ(backgrounds->definitions().size(), 1);
    EXPECT_EQ(backgrounds->definitions().first()->elements().size(), 21);
    auto* animations = dynamic_cast<MAnimations*>(project->file(MProject::AnimationFile));
    ASSERT_TRUE(animations);
    EXPECT_GE(animations->find(0, 410), 0);
}

TEST(OpenProject, ValuesOfTheDefinitionAndItsMembers)
{
    Project ryuu(open(fixture("chars/ryuu/ryuu.def")));
    ASSERT_TRUE(ryuu);
    // Scale and coordinate space are separate values: ryuu has 1.5 in 320 by 240, while LightHouse
    // below has 1.0 in 640 by 480.
    EXPECT_EQ(ryuu->scale(), qMakePair(1.5, 1.5));
    EXPECT_EQ(ryuu->name(), QStringLiteral("Ryuu"));
    EXPECT_EQ(ryuu->localCoord(), qMakePair(320, 240));

    Project lightHouse(open(fixture("stages/LightHouse1.1.def")));
    ASSERT_TRUE(lightHouse);
    EXPECT_EQ(lightHouse->localCoord(), qMakePair(640, 480));
    EXPECT_EQ(lightHouse->scale(), qMakePair(1.0, 1.0));
    EXPECT_EQ(lightHouse->name(), QStringLiteral("LightHouse"));

    Project pacman(open(fixture("stages/pacman.def")));
    ASSERT_TRUE(pacman);
    // The engine path is the folder above stages, here the fixture root. cleanPath() removes a
    // trailing slash that would spoil the comparison of strings.
    EXPECT_EQ(pacman->enginePath(), QDir::cleanPath(KVTest::fixturePath(QString())));
}

TEST(OpenProject, AScreenpackLoadsItsSelectFileAsASelectDefinition)
{
    Project project(open(fixture("data/3S/system.def")));
    ASSERT_TRUE(project);
    const QList<KV::ProjectFile*> definitions = project->filesByType(MProject::MainFile);
    // The select file shares the type of the main definition once loaded, although the table lists
    // it as 8. The lifebars definition, listed as 9, is not among these two.
    ASSERT_EQ(definitions.size(), 2);
    auto* select = dynamic_cast<MCodeDocument*>(definitions.at(1));
    ASSERT_TRUE(select);
    EXPECT_EQ(QFileInfo(select->fileName()).fileName(), QStringLiteral("select.def"));
    EXPECT_EQ(int(select->root().fileType()), int(MCodeFile::SelectFile));
    // With two files of this type, file() must still give the project's own definition and not the
    // select file.
    EXPECT_EQ(project->file(MProject::MainFile), project->mainFile());
}

TEST(OpenProject, UnreadableDefinitionsGiveNoProject)
{
    EXPECT_EQ(open(fixture("chars/absent/absent.def")), nullptr);
    // A folder that exists, in contrast to the absent file above: existing is not enough, the path
    // has to be readable as a definition.
    EXPECT_EQ(open(QDir::tempPath()), nullptr);
}

} // namespace
