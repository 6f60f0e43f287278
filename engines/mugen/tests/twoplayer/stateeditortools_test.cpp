/*
 * Runs the state editor's three tools, the PalFX editor, the offset viewer and the throw creator,
 * and checks what each leaves in the edited state file. The fixture opens two characters and puts
 * a short state document in a real code editor. Since the dialogs are modal, a test first queues
 * its answers in a ModalScript, then calls the tool, and afterwards checks that the script was
 * used up. Messages to the user are collected in ui.questions instead of being shown, so tests
 * read them from there.
 */
#include "codeeditors/mstfileeditor.h"
#include "document/mvarcodedocument.h"
#include "twoplayer/palfxeffect.h"
#include "twoplayer/toolrig.h"

#include "support/modalscript.h"
#include "support/spriterecords.h"

#include "kv/archive/filesystemarchive.h"
#include "kv/codeeditor/codeeditor.h"
#include "kv/editor/codeworkspace.h"
#include "support/kvtest.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The state editor over a small state file, the cursor after its first line.
struct StateEditorTools : ::testing::Test
{
    void SetUp() override
    {
        ASSERT_TRUE(ui.open(QStringLiteral("chars/ryuu/ryuu.def")));
        ASSERT_TRUE(ui.open(QStringLiteral("chars/sonic/sonic.def")));
        st = std::make_unique<MStFileEditor>(&workspace);
        document = new MVarCodeDocument(MCodeFile::StateFile);
        document->fromString(QStringLiteral("[Statedef 200]\n"));
        st->setCurrentFile(document);
        ui.switchEditor(st.get());
        // The text ends in a newline, so block 1 is the empty line below the header. Text inserted
        // there lands after the header, which is why the tests can compare against header plus
        // controller.
        QTextCursor cursor(document->findBlockByNumber(1));
        workspace.editor()->setTextCursor(cursor);
    }
    void TearDown() override
    {
        // SetUp may have stopped at a failed assertion before the editor was made; the document
        // does not exist then either.
        if (!st)
            return;
        // The interface, the editor and the workspace all let go of the document before it is
        // released, so none of them is left pointing at it.
        ui.switchEditor(nullptr);
        st->setCurrentFile(nullptr);
        workspace.setDocument(nullptr);
        st.reset();
        document->release();
    }
    QString text() const { return document->toPlainText(); }
    QString asked() const { return ui.questions.isEmpty() ? QString() : ui.questions.last().text; }

    KVTest::ResetView reset;
    TwoPlayerTest::ToolInterface ui;
    // Built from ui and used by the state editor, so it has to stand between the two: members are
    // destroyed in reverse order of declaration.
    KV::CodeWorkspace workspace{ui};
    std::unique_ptr<MStFileEditor> st;
    MVarCodeDocument* document = nullptr;
};

const QString noAnimation = QStringLiteral("No animation found! To work, this function need animations and its sprites.");
const QString noSprite = QStringLiteral("No sprite found! To work, this function neeed sprites.");

TEST_F(StateEditorTools, ToolsWithoutFilesSayWhatIsMissing)
{
    // Each row says which files the current character has and which message the tool must give.
    // The offset viewer appears twice because it needs both kinds of file yet reports either gap
    // with the same animation message.
    const struct
    {
        bool sprites;
        bool animations;
        void (MStFileEditor::*tool)();
        QString title;
        QString text;
    } cases[] = {
        {false, true, &MStFileEditor::palFXEditor, QStringLiteral("No sprites"), noSprite},
        {true, false, &MStFileEditor::offsetViewer, QStringLiteral("No animation"), noAnimation},
        {false, true, &MStFileEditor::offsetViewer, QStringLiteral("No animation"), noAnimation},
        {true, false, &MStFileEditor::throwCreator, QStringLiteral("No animation"), noAnimation},
    };
    for (const auto& c : cases) {
        ui.questions.clear();
        ui.setFiles(c.sprites, c.animations);
        // Queues no answers; it is here to record the title of any dialog that opens by mistake.
        MugenTest::ModalScript script;
        (st.get()->*c.tool)();
        EXPECT_TRUE(script.titles.isEmpty()) << "no dialog opens";
        ASSERT_EQ(ui.questions.size(), 1);
        EXPECT_EQ(ui.questions.first().title, c.title);
        EXPECT_EQ(ui.questions.first().text, c.text);
        // Only OK to a question: the main window shows an information box.
        EXPECT_EQ(ui.questions.first().severity, KV::Interface::Question);
        EXPECT_EQ(ui.questions.first().buttons, unsigned(KV::Interface::Ok));
    }
    EXPECT_EQ(text(), QStringLiteral("[Statedef 200]\n"));
}

TEST_F(StateEditorTools, PalFXInsertsTheControllerOnlyWhenAccepted)
{
    MugenTest::ModalScript script;
    // Answers are used in order: the first dialog is cancelled and must leave the text alone, the
    // second is accepted with its default settings.
    script.cancel().accept();
    st->palFXEditor();
    EXPECT_EQ(text(), QStringLiteral("[Statedef 200]\n"));
    st->palFXEditor();
    EXPECT_TRUE(script.done());
    EXPECT_EQ(text(), QStringLiteral("[Statedef 200]\n") + PalFXEffect().controllerText());
}

TEST_F(StateEditorTools, TheOffsetViewerWritesNothing)
{
    MugenTest::ModalScript script;
    script.accept();
    st->offsetViewer();
    EXPECT_TRUE(script.done());
    EXPECT_EQ(text(), QStringLiteral("[Statedef 200]\n"));
}

TEST_F(StateEditorTools, TheThrowCreatorInsertsWhatTheScriptWrites)
{
    MugenTest::ModalScript script;
    script.cancel().accept();
    st->throwCreator();
    EXPECT_EQ(text(), QStringLiteral("[Statedef 200]\n"));
    st->throwCreator();
    EXPECT_TRUE(script.done());
    EXPECT_TRUE(text().contains(QStringLiteral("type = TargetBind"))) << qPrintable(text());
    EXPECT_TRUE(ui.questions.isEmpty());
}

// Each fixture character in turn is the current one, the others open beside it.
TEST_F(StateEditorTools, TheToolsOpenOnEveryFixtureCharacterWithAnotherAsPlayerTwo)
{
    ASSERT_TRUE(ui.open(QStringLiteral("chars/raptor/raptor.def")));
    void (MStFileEditor::*const tools[])() = {&MStFileEditor::palFXEditor, &MStFileEditor::offsetViewer,
                                              &MStFileEditor::throwCreator};
    for (int turn = 0; turn < ui.projects.size(); ++turn) {
        for (auto tool : tools) {
            MugenTest::ModalScript script;
            script.cancel();
            (st.get()->*tool)();
            EXPECT_TRUE(script.done()) << "turn " << turn;
        }
        EXPECT_TRUE(ui.questions.isEmpty()) << qPrintable(asked());
        // Moves the first project to the end, so A, B, C becomes B, C, A and the next character is
        // the current one on the next turn.
        ui.projects.move(0, ui.projects.size() - 1);
    }
    EXPECT_EQ(text(), QStringLiteral("[Statedef 200]\n"));
}

TEST_F(StateEditorTools, AScriptErrorIsShownAndNothingInserted)
{
    QTemporaryDir resources;
    // Scripts are now looked up under this empty folder, so the test decides what Throw.lua holds.
    ui.resources = resources.path();
    // The first pass installs a script that raises an error, the second removes it and so covers a
    // missing script. Both must end in the same critical message with the document untouched.
    const char* const codes[] = {"error('thrown badly')", nullptr};
    for (const char* code : codes) {
        ui.questions.clear();
        if (code) {
            QDir().mkpath(resources.filePath(QStringLiteral("engines/mugen/scripts/common")));
            // Local to this block, so the file is closed and its contents written out before the
            // tool reads it.
            QFile file(resources.filePath(QStringLiteral("engines/mugen/scripts/common/Throw.lua")));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(code);
        } else {
            QFile::remove(resources.filePath(QStringLiteral("engines/mugen/scripts/common/Throw.lua")));
        }
        MugenTest::ModalScript script;
        script.accept();
        st->throwCreator();
        ASSERT_EQ(ui.questions.size(), 1);
        EXPECT_EQ(ui.questions.first().title, QStringLiteral("Script error!"));
        EXPECT_EQ(ui.questions.first().severity, KV::Interface::Critical);
        EXPECT_FALSE(ui.questions.first().text.isEmpty());
        EXPECT_EQ(text(), QStringLiteral("[Statedef 200]\n"));
    }
}

} // namespace
