/*
 * Follows commands from a project's command file to the table shown for the export. Text in the
 * document becomes a list of CommandInfo, either from exportCommands() or from
 * exportProjectCommands(), and a CommandsList is built over that list. Fixture characters check
 * number and order against the project's own command list, and a new character with text set by
 * the test checks which commands start included. The last test edits the table and then makes sure
 * that the document and a later export are unchanged.
 */
#include "support/projectfixture.h"

#include "document/mcodedocument.h"
#include "plugin/mengine.h"
#include "export/commandslist.h"
#include "nodes/mcommand.h"
#include "nodes/mcommands.h"
#include "project/mproject.h"

#include "support/kvtest.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using Project = std::unique_ptr<MProject, ProjectTest::ProjectDeleter>;

// The cast is not checked at run time and relies on this engine creating MProject objects. The
// caller has to take ownership, which the tests do with Project.
MProject* newCharacter()
{
    return static_cast<MProject*>(ProjectTest::engine().createProject(nullptr, MProject::Character, 0x6));
}

KV::CodeDocument* commandDocument(MProject& project)
{
    return MCodeDocument::documentOf(project.file(MProject::CommandFile));
}

// A fixture character and the number of commands its command file holds.
struct CommandCount
{
    const char* definition;
    int commands;
};

class FixtureProjectCommands : public testing::TestWithParam<CommandCount>
{
};

// The paths are relative to the fixture folder. The counts belong to those files and have to
// change with them.
INSTANTIATE_TEST_SUITE_P(Characters, FixtureProjectCommands,
                         testing::Values(CommandCount{"chars/raptor/raptor.def", 35},
                                         CommandCount{"chars/ryuu/ryuu.def", 71},
                                         CommandCount{"chars/sonic/sonic.def", 88}));

// The command file a project lists is the command list over its document, and the export
// reads it in text order.
TEST_P(FixtureProjectCommands, TheProjectListsItsCommandsAndExportsThemInOrder)
{
    Project project(ProjectTest::open(KVTest::fixturePath(QString::fromUtf8(GetParam().definition))));
    // Ends the test if the project did not open, before the pointer is used.
    ASSERT_TRUE(project);
    auto* list = dynamic_cast<MCommands*>(project->file(MProject::CommandFile));
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->document()->fileName().endsWith(QLatin1String(".cmd")));
    EXPECT_EQ(list->rowCount(), GetParam().commands);

    const QVector<MProject::CommandInfo> exported = exportProjectCommands(project.get());
    // Has to stop the test on a mismatch, because the loop uses the same index for both lists.
    ASSERT_EQ(exported.size(), GetParam().commands);
    for (int i = 0; i < exported.size(); ++i) {
        EXPECT_EQ(exported.at(i).name, list->commands().at(i)->name());
        EXPECT_EQ(exported.at(i).command, list->commands().at(i)->keys());
    }

    CommandsList model(nullptr, exported);
    EXPECT_EQ(model.rowCount(), GetParam().commands);
    // A cell has no rows below it: the model is a flat table, not a tree.
    EXPECT_EQ(model.rowCount(model.index(0, 0)), 0);
}

TEST(ExportCommands, WhatStartsIncluded)
{
    Project project(newCharacter());
    ASSERT_TRUE(project);
    KV::CodeDocument* commands = commandDocument(*project);
    ASSERT_TRUE(commands);
    // Names starting with "CPU_" or "AI_" and the name MAIN_ATTACK start left out. The three QCF
    // commands share the same motion and differ in time: without one or with 1 they are left out,
    // with 15 they are included. The short "/$B, a" is included without a time, and so is a
    // command with no keys at all.
    commands->fromString(QStringLiteral("[Command]\nname = \"CPU_1\"\ncommand = a\n"
                                        "[Command]\nname = \"AI_jump\"\ncommand = x\ntime = 30\n"
                                        "[Command]\nname = \"MAIN_ATTACK\"\ncommand = a\n"
                                        "[Command]\nname = \"QCF_x\"\ncommand = ~D, DF, F, x\n"
                                        "[Command]\nname = \"QCF_y\"\ncommand = ~D, DF, F, y\ntime = 15\n"
                                        "[Command]\nname = \"QCF_z\"\ncommand = ~D, DF, F, z\ntime = 1\n"
                                        "[Command]\nname = \"back\"\ncommand = /$B, a\n"
                                        "[Command]\nname = \"a\"\ncommand = a\n"
                                        "[Command]\nname = \"nothing\"\n"));
    const QVector<MProject::CommandInfo> exported = project->exportCommands();
    QStringList included;
    QStringList left;
    for (const MProject::CommandInfo& info : exported)
        (info.included ? included : left) << info.name;
    EXPECT_EQ(included, (QStringList{"QCF_y", "back", "a", "nothing"}));
    EXPECT_EQ(left, (QStringList{"CPU_1", "AI_jump", "MAIN_ATTACK", "QCF_x", "QCF_z"}));
    // The index counts all exported commands in text order, left out or not, so 3 is QCF_x.
    EXPECT_EQ(exported.at(3).command, QStringLiteral("~D, DF, F, x"));
    EXPECT_EQ(exported.last().command, QString());
}

TEST(ExportCommands, AProjectWithoutACommandFileExportsNothing)
{
    Project stage(ProjectTest::open(KVTest::fixturePath(QStringLiteral("stages/pacman.def"))));
    ASSERT_TRUE(stage);
    EXPECT_TRUE(stage->exportCommands().isEmpty());
    // The model accepts an empty list and still has its two columns.
    CommandsList model(nullptr, stage->exportCommands());
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 2);
}

TEST(CommandsList, EditsChangeOnlyTheTablesCopy)
{
    Project project(newCharacter());
    ASSERT_TRUE(project);
    KV::CodeDocument* commands = commandDocument(*project);
    commands->fromString(QStringLiteral("[Command]\nname = \"x\"\ncommand = ~D, DF, F, x\ntime = 15\n"));
    // Kept for the comparison at the end, after the table has been edited.
    const QString text = commands->toPlainText();
    CommandsList model(nullptr, project->exportCommands());
    const QModelIndex name = model.index(0, 0);
    const QModelIndex keys = model.index(0, 1);

    EXPECT_EQ(model.data(name, Qt::CheckStateRole).toInt(), Qt::Checked);
    // The keys column has no check box, so asking for its state gives an invalid value, not
    // "unchecked".
    EXPECT_FALSE(model.data(keys, Qt::CheckStateRole).isValid());
    EXPECT_EQ(model.data(keys, Qt::EditRole).toString(), QStringLiteral("~D, DF, F, x"));
    EXPECT_EQ(model.flags(name), Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren |
                                     Qt::ItemIsEditable | Qt::ItemIsUserCheckable);
    EXPECT_EQ(model.flags(QModelIndex()), Qt::ItemIsEnabled);
    // The titles are also given for the vertical orientation, where section 0 answers "Name".
    EXPECT_EQ(model.headerData(0, Qt::Vertical, Qt::DisplayRole).toString(), QStringLiteral("Name"));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Command"));
    EXPECT_FALSE(model.headerData(2, Qt::Horizontal, Qt::DisplayRole).isValid());
    EXPECT_FALSE(model.headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());

    // A check set through any column shows in the name column.
    EXPECT_TRUE(model.setData(keys, Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_EQ(model.data(name, Qt::CheckStateRole).toInt(), Qt::Unchecked);
    // The keys cannot be edited, although the line before changed the check state through that
    // same column. The name can.
    EXPECT_FALSE(model.setData(keys, QStringLiteral("a"), Qt::EditRole));
    EXPECT_TRUE(model.setData(name, QStringLiteral("Hadoken"), Qt::EditRole));
    EXPECT_EQ(model.data(name, Qt::DisplayRole).toString(), QStringLiteral("Hadoken"));
    EXPECT_FALSE(model.setData(name, QStringLiteral("y"), Qt::ToolTipRole));
    EXPECT_FALSE(model.setData(QModelIndex(), Qt::Checked, Qt::CheckStateRole));

    // Neither the text nor a new export knows about "Hadoken", so the edits stayed in the model.
    EXPECT_EQ(commands->toPlainText(), text);
    EXPECT_EQ(project->exportCommands().first().name, QStringLiteral("x"));
}

} // namespace
