// Block lookup with languages, the file kinds that only a name gives, and node icons.
#include "document/documenttest.h"

#include "nodes/mgroup.h"

#include "kv/archive/filesystemarchive.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextBlock>

#include <gtest/gtest.h>

using namespace DocumentTest;

namespace {

class Languages : public testing::Test
{
protected:
    // The member initializer has already made the document; the project takes over its reference,
    // so the fixture never deletes it. release() in TearDown() deletes the project.
    void SetUp() override { project = Project::create(doc); }
    void TearDown() override { project->release(); }

    // A missing block gives -1, which equals no real line, so a failed lookup shows as a failed
    // comparison and not as a crash.
    int lineOf(const MGroup* block) const { return block ? block->block().blockNumber() : -1; }

    Document* doc = new Document(MCodeFile::CharFile,
                                 QStringLiteral("[Info]\nname = \"a\"\n[ja.Info]\nname = \"b\"\n[Info]\nname = \"c\""));
    Project* project = nullptr;
};

TEST_F(Languages, ProjectLanguage)
{
    const quint32 info = key("Info");
    EXPECT_EQ(lineOf(doc->group(info)), 4) << "an unset language matches the blocks without prefix";
    project->setOption(QStringLiteral("lang"), QStringLiteral("ja"));
    EXPECT_EQ(lineOf(doc->group(info)), 2);
    project->setOption(QStringLiteral("lang"), QStringLiteral("fr"));
    EXPECT_EQ(lineOf(doc->group(info)), 0) << "no match gives the first block without prefix";
}

TEST_F(Languages, GivenLanguage)
{
    const quint32 info = key("Info");
    EXPECT_EQ(lineOf(doc->group(info, "ja")), 2);
    EXPECT_EQ(lineOf(doc->group(info, "")), 4);
    EXPECT_EQ(lineOf(doc->group(info, "fr")), 0);
    // The fallback stays within blocks of the requested key; with no [Files] block at all the
    // result is null.
    EXPECT_EQ(doc->group(key("Files"), "ja"), nullptr);
}

TEST_F(Languages, GroupsLastFirst)
{
    // The list takes no account of the language: prefixed and plain blocks come together, from the
    // end of the document to its start.
    const QList<MGroup*> found = doc->groups(key("Info"));
    ASSERT_EQ(found.size(), 3);
    EXPECT_EQ(lineOf(found[0]), 4);
    EXPECT_EQ(lineOf(found[1]), 2);
    EXPECT_EQ(lineOf(found[2]), 0);
    EXPECT_TRUE(doc->groups(key("Files")).isEmpty());
}

TEST(DocumentLookup, WithoutProjectTheFirstBlockWithoutPrefix)
{
    Document doc(MCodeFile::CharFile, QStringLiteral("[Info]\n[ja.Info]\n[Info]"));
    // The same kind of text inside a project with no language set would give the last [Info];
    // without a project it is the first.
    EXPECT_EQ(doc.group(key("Info")), doc.block(0));
}

TEST(DocumentLookup, BlocksAfterDefinitionsKeepDocumentOrder)
{
    Document doc(MCodeFile::StateFile,
                 QStringLiteral("[Data]\n[Statedef 0]\n[State 0, a]\ntype = Null\n[Data]\n[Statedef 1]\n[Data]"));
    const QList<MGroup*> found = doc.groups(key("Data"));
    ASSERT_EQ(found.size(), 3);
    EXPECT_EQ(found[0], doc.block(6));
    EXPECT_EQ(found[1], doc.block(4));
    EXPECT_EQ(found[2], doc.block(0));
}

struct KindCase
{
    const char* name;
    MCodeFile::FileType kind;
};

class FileKinds : public testing::TestWithParam<KindCase>
{
};

TEST_P(FileKinds, ByName)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromUtf8(GetParam().name));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The content is a mere comment, so the kind can come from the file name alone.
    file.write("; nothing\n");
    // Closing flushes the text to disk before the document opens the same path.
    file.close();
    Document doc(MCodeFile::NoFile);
    ASSERT_TRUE(doc.fromFile(*KV::FileSystemArchive::instance(), path, 0, nullptr));
    EXPECT_EQ(int(doc.root().fileType()), int(GetParam().kind));
}

// The motif name is recognised in capitals too, and a .def name without a meaning of its own falls
// back to the character kind. Tests are named by index because the dots in the file names aren't
// allowed in test names.
INSTANTIATE_TEST_SUITE_P(Document, FileKinds,
                         testing::Values(KindCase{"SYSTEM.DEF", MCodeFile::MotifFile},
                                         KindCase{"Mugen.cfg", MCodeFile::ConfigFile},
                                         KindCase{"stage.def", MCodeFile::CharFile}),
                         [](const testing::TestParamInfo<KindCase>& info) { return std::to_string(info.index); });

TEST(DocumentLoad, AMissingFileFails)
{
    Document doc(MCodeFile::NoFile);
    EXPECT_FALSE(doc.fromFile(*KV::FileSystemArchive::instance(), QStringLiteral("/no/such/system.def"), 0, nullptr));
}

// The line counts from 0, so the same text can be asked for the icon of its header and of a value
// below it.
struct IconCase
{
    MCodeFile::FileType kind;
    const char* text;
    int line;
    const char* icon;
};

class NodeIcons : public testing::TestWithParam<IconCase>
{
};

TEST_P(NodeIcons, ByKind)
{
    const IconCase& c = GetParam();
    Document doc(c.kind, QString::fromUtf8(c.text));
    KV::CodeNode* node = doc.nodeInBlock(doc.findBlockByNumber(c.line));
    ASSERT_NE(node, nullptr);
    // The interface is shared by all tests and records each request, so older names must go before
    // this node's icon is asked for.
    ui().icons.clear();
    doc.nodeIcon(node);
    ASSERT_FALSE(ui().icons.isEmpty());
    EXPECT_EQ(ui().icons.last(), QString::fromUtf8(c.icon));
}

// The header of a state definition takes its icon from the type value: type = S gives st_s. With
// type = A followed by type = U the later line is in force, so the result is st_u.
INSTANTIATE_TEST_SUITE_P(
    Document, NodeIcons,
    testing::Values(IconCase{MCodeFile::CharFile, "[Info]\nmugenversion = 1.0", 1, "code_version"},
                    IconCase{MCodeFile::CharFile, "[Info]\nlocalcoord = 320, 240", 1, "code_coord"},
                    IconCase{MCodeFile::StateFile, "[Quotes]\nvictory1 = \"a\"", 0, "st_quote"},
                    IconCase{MCodeFile::StateFile, "[Quotes]\nvictory1 = \"a\"", 1, "code_ustring"},
                    IconCase{MCodeFile::StateFile, "[Statedef 0]\ntype = S", 0, "st_s"},
                    IconCase{MCodeFile::StateFile, "[Statedef 0]\ntype = A\ntype = U", 0, "st_u"},
                    IconCase{MCodeFile::StateFile, "[Statedef 0]\nanim = 0", 1, "code_int"},
                    IconCase{MCodeFile::CommandFile, "[Command]\nname = \"a\"", 0, "st_command"},
                    IconCase{MCodeFile::AnimationFile, "[Begin Action 0]\n0,0, 0,0, 5", 0, "editor_anim"},
                    IconCase{MCodeFile::StageFile, "[Camera]\nstartx = 0", 1, "code_float"}),
    [](const testing::TestParamInfo<IconCase>& info) { return std::to_string(info.index); });

TEST(DocumentIcons, AStateDefinitionWithoutTypeHasTheCoreIcon)
{
    Document doc(MCodeFile::StateFile, QStringLiteral("[Statedef 0]"));
    ui().icons.clear();
    doc.nodeIcon(doc.block(0));
    // With no type line to choose by, the interface isn't asked for an icon by name at all.
    EXPECT_TRUE(ui().icons.isEmpty());
}

} // namespace
