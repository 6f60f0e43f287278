/*
 * Checks what the engine builds without a file to open: new projects of the different types, and
 * single files made for such a project or for none. The create() helper asks the engine for a
 * project, whose ownership passes to a Project pointer; memberTypes() and messages() turn its
 * members and their parse messages into plain lists that compare and print well. Projects made
 * from templates are held against those made with NewEmpty, which differ in members, text and
 * version.
 */
#include "support/projectfixture.h"

#include "document/mcodedocument.h"
#include "plugin/mengine.h"
#include "parser/mcodefile.h"
#include "project/mproject.h"

#include "kv/project/message.h"
#include "kv/project/messages.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using Project = std::unique_ptr<MProject, ProjectTest::ProjectDeleter>;

// The caller owns the result and puts it in a Project. The default flags bring the templates;
// passing NewEmpty leaves them out.
MProject* create(int type, unsigned flags = MProject::NewHighlight | MProject::NewModel)
{
    return static_cast<MProject*>(ProjectTest::engine().createProject(nullptr, type, flags));
}

QStringList messages(const KV::ProjectFile* file)
{
    QStringList out;
    KV::Messages* list = file->fileMessages();
    for (int i = 0, n = list ? list->count(KV::Message::All) : 0; i < n; ++i) {
        const KV::Message m = list->at(unsigned(i), KV::Message::All);
        out << QStringLiteral("%1: %2").arg(m.line + 1).arg(m.text);
    }
    return out;
}

// The registered types of the members, the main document's first.
QList<int> memberTypes(KV::Project& project)
{
    // A type appears once for each file registered under it, and types ascend whatever the order
    // of registration. A project with two animation files thus gives 3 twice. Types above
    // BackgroundFile are not looked at.
    QList<int> types;
    for (int type = 0; type <= MProject::BackgroundFile; ++type)
        for (int i = 0; i < project.filesByType(type).size(); ++i)
            types << type;
    return types;
}

TEST(NewProject, EachTypeGetsItsMainKindAndTemplateMembers)
{
    // The members are type numbers as memberTypes() returns them. The fight row ends in 3, 3
    // because its template has two members of that type, while a select project has its main
    // document alone.
    const struct
    {
        int type;
        int kind;
        QList<int> members;
    } cases[] = {
        {MProject::Character, MCodeFile::CharFile, {0, 1, 2, 3, 4, 6}},
        // Stages, storyboards and screenpacks view their own animations and backgrounds.
        {MProject::Stage, MCodeFile::StageFile, {0, 1, 3, 7}},
        {MProject::Storyboard, MCodeFile::StoryboardFile, {0, 1, 3, 7}},
        {MProject::Motif, MCodeFile::MotifFile, {0, 1, 2, 3, 7}},
        {MProject::Font, MCodeFile::FontFile, {0, 1}},
        {MProject::Select, MCodeFile::SelectFile, {0}},
        {MProject::Fight, MCodeFile::FightFile, {0, 1, 2, 3, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        Project project(create(c.type));
        ASSERT_TRUE(project);
        EXPECT_EQ(project->type(), c.type);
        EXPECT_EQ(int(project->mainDocument()->root().fileType()), c.kind);
        EXPECT_EQ(memberTypes(*project), c.members);
        EXPECT_TRUE(project->option(QStringLiteral("parseCode")).toBool());
        EXPECT_TRUE(project->option(QStringLiteral("highlightCode")).toBool());
        EXPECT_TRUE(project->option(QStringLiteral("modelCode")).toBool());
    }
}

TEST(NewProject, TemplatesParseCleanly)
{
    for (int type : {MProject::Character, MProject::Stage, MProject::Storyboard, MProject::Font}) {
        SCOPED_TRACE(type);
        Project project(create(type));
        ASSERT_TRUE(project);
        EXPECT_FALSE(project->mainDocument()->isEmpty());
        for (KV::ProjectFile* file : project->files()) {
            // Members that are not text documents themselves are passed over; only texts are asked
            // for parse messages.
            if (!dynamic_cast<KV::CodeDocument*>(file))
                continue;
            // Comparing with an empty list, not a count of 0, makes a failure print the messages
            // with their lines.
            EXPECT_EQ(messages(file), QStringList()) << file->displayName().toStdString();
        }
    }
}

TEST(NewProject, ACharacterTemplateNamesItsMembersAndEngineVersion)
{
    Project project(create(MProject::Character));
    ASSERT_TRUE(project);
    // The template decides the version: 0x02000000 here, against 0x03000000 for the empty project
    // in the next test.
    EXPECT_EQ(project->mainDocument()->root().version(), 0x02000000u);
    EXPECT_EQ(project->name(), QStringLiteral("Char name"));
    EXPECT_EQ(project->localCoord(), qMakePair(320, 240));
    // The command document is asked for through documentOf(), while the state member is a document
    // itself and needs only a cast.
    KV::CodeDocument* commands = MCodeDocument::documentOf(project->file(MProject::CommandFile));
    auto* states = dynamic_cast<KV::CodeDocument*>(project->file(MProject::StateFile));
    ASSERT_TRUE(commands && states);
    // The line breaks on both sides require the header to stand alone on its line, with text or a
    // blank line before it.
    EXPECT_TRUE(commands->toPlainText().contains(QStringLiteral("\n[Statedef -1]\n")));
    EXPECT_TRUE(states->toPlainText().startsWith(QStringLiteral("\n; Constants and state file.")));
    EXPECT_EQ(project->scale(), qMakePair(1.0, 1.0));
}

TEST(NewProject, AnEmptyProjectIsOfEngineVersionElevenWithoutTemplates)
{
    Project project(create(MProject::Character, MProject::NewEmpty));
    ASSERT_TRUE(project);
    EXPECT_EQ(project->mainDocument()->root().version(), 0x03000000u);
    EXPECT_TRUE(project->mainDocument()->isEmpty());
    // Type 0, the main document, is the one member left of the six a character gets from its
    // templates.
    EXPECT_EQ(memberTypes(*project), QList<int>{0});
}

TEST(NewProject, AnUnregisteredMainDocumentIsNoMember)
{
    // A select project has no member besides its main document, so with that one unregistered
    // files() must be empty, though mainDocument() still returns it.
    Project project(create(MProject::Select, MProject::NewUnregisteredMain));
    ASSERT_TRUE(project);
    EXPECT_TRUE(project->files().isEmpty());
    EXPECT_TRUE(project->mainDocument());
}

// Also in the project the window makes for a file outside every open project, whose main
// document is no member.
class CreatedFiles : public ::testing::TestWithParam<unsigned>
{
};

TEST_P(CreatedFiles, TakeTheMainDocumentsKindAndVersion)
{
    Project project(create(MProject::Character, GetParam()));
    ASSERT_TRUE(project);
    // The kind follows from both the requested type and the main document: MainFile gives CharFile
    // because the project is a character, and a background file gets NoFile.
    const struct
    {
        int type;
        int kind;
    } cases[] = {
        {MProject::MainFile, MCodeFile::CharFile},      {MProject::AnimationFile, MCodeFile::AnimationFile},
        {MProject::StateFile, MCodeFile::StateFile},    {MProject::CommandFile, MCodeFile::CommandFile},
        {MProject::BackgroundFile, MCodeFile::NoFile},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // The test holds the new file itself and gives it up with release() at the end of the
        // round.
        KV::ProjectFile* file = ProjectTest::engine().createFile(c.type, project.get());
        auto* document = dynamic_cast<MCodeDocument*>(MCodeDocument::documentOf(file));
        ASSERT_TRUE(document);
        EXPECT_EQ(int(document->root().fileType()), c.kind);
        EXPECT_EQ(document->root().version(), 0x03000000u);
        file->release();
    }
    // Without a project there is no main document to take anything from, so the kind must come
    // from the type alone; the version is not compared.
    KV::ProjectFile* loose = ProjectTest::engine().createFile(MProject::StateFile, nullptr);
    EXPECT_EQ(int(static_cast<MCodeDocument*>(loose)->root().fileType()), int(MCodeFile::StateFile));
    loose->release();
}

// Both sets contain NewEmpty, from which the expected version 0x03000000 follows. A set without it
// would bring in the character template, whose version is 0x02000000.
INSTANTIATE_TEST_SUITE_P(NewProject, CreatedFiles,
                         ::testing::Values(unsigned(MProject::NewEmpty),
                                           unsigned(MProject::NewHighlight | MProject::NewModel | MProject::NewEmpty
                                                    | MProject::NewUnregisteredMain)));

} // namespace
