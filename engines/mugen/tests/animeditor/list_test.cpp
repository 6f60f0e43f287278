// List operations, search and replace, the code dialog and view, onion skin and what bad
// input must survive.
#include "animeditor/editorrig.h"

#include "plugin/mengine.h"
#include "support/messageboxcloser.h"

#include "kv/animeditor/animedittxt.h"
#include "kv/codeeditor/codeeditor.h"
#include "kv/code/animationcode.h"
#include "kv/code/animations.h"
#include "kv/code/codedocument.h"
#include "kv/code/framecode.h"
#include "kv/core/regexp.h"
#include "kv/graphics/timeline.h"
#include "kv/graphics/timelinewidget.h"
#include "kv/project/project.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QInputDialog>
#include <QTextBlock>
#include <QTimer>

#include <gtest/gtest.h>

using AnimEditorTest::EditorRig;

namespace {

// Types `text` into every input dialog and accepts every message box, keeping their texts.
class DialogAnswerer
{
public:
    // A modal dialog runs its own event loop inside the call that opened it, so the test's next
    // line cannot answer it. The timer keeps firing in that inner loop and answers from there.
    // Construct this before triggering the action.
    explicit DialogAnswerer(const QString& text) : m_text(text)
    {
        // The lambda captures this without a context object. That holds because the connection
        // ends with m_timer, which is a member and dies with the object.
        QObject::connect(&m_timer, &QTimer::timeout, [this] { answer(); });
        m_timer.start(10);
    }
    // Message box texts in the order they were accepted. Input dialogs leave no entry, so an empty
    // list means no message box was answered.
    QStringList texts;

private:
    void answer()
    {
        // Null while no modal widget is open; both casts then give null and the tick does nothing.
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* input = qobject_cast<QInputDialog*>(modal)) {
            // Set before accept(), because accepting ends the dialog and lets the caller read the
            // text.
            input->setTextValue(m_text);
            input->accept();
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            texts << box->text();
            box->accept();
        }
    }
    QString m_text;
    QTimer m_timer;
};

// An animation list of the engine's own making over `text`, with no project.
struct LooseList
{
    // The body uses the list right after the cast, so the engine's file type 3 has to be a
    // KV::Animations.
    explicit LooseList(const QString& text)
        : list(dynamic_cast<KV::Animations*>(MEngine::instance(QStringLiteral("mugen"))->createFile(3, nullptr)))
    {
        list->document()->fromString(text);
    }
    // The list goes when this object does, so an editor showing it must be gone or have been given
    // another file by then.
    ~LooseList() { list->release(); }
    KV::Animations* list;
};

// Triggered in this order, so on a filled list the later actions work on what the earlier ones
// left behind.
const char* const s_actions[] = {"anim_code",          "anim_add",           "anim_delete",
                                 "anim_duplicate",     "anim_play",          "anim_stop",
                                 "anim_frame_add",     "anim_frame_delete",  "anim_frameall_offset",
                                 "anim_frameall_time", "anim_frameall_flip", "anim_frameall_scale",
                                 "anim_box_del",       "anim_box_delall",    "anim_box_delall_anim",
                                 "anim_box_type",      "anim_box_prev",      "anim_box_allinst",
                                 "anim_optimize",      "anim_pos_left",      "anim_pos_up",
                                 "anim_pos_right",     "anim_pos_down",      "anim_prev_anim",
                                 "anim_next_anim",     "anim_prev_frame",    "anim_next_frame",
                                 "anim_save_gif",      "anim_import_proj",   "anim_thumb_add",
                                 "anim_thumb_add_all", "anim_thumb_new",     "anim_thumb_new_all"};

// Checks nothing itself: a test that calls it passes this step by surviving it. It is meant for
// states with little or nothing to act on, such as no file or an empty list.
void triggerEverything(EditorRig& rig)
{
    // Has to stay alive through the whole loop, since a message box left open would block the
    // trigger() that raised it.
    MessageBoxCloser closer(QMessageBox::Yes);
    for (const char* name : s_actions) {
        // A name without an action is skipped, so a misspelt entry in the table goes unnoticed
        // here.
        if (QAction* action = rig.action(name))
            action->trigger();
    }
    // Two different ticks, forward and then back, so that at least one of them is a real change
    // wherever the time line stood.
    rig.timeLineWidget().setCurrentTick(5);
    rig.timeLineWidget().setCurrentTick(2);
}

} // namespace

// Each successful edit is followed by a single undo() and a comparison with the original text. Had
// an edit taken two steps, one undo would leave part of it behind.
TEST(AnimationList, AddDeleteDuplicateAreOneStepEach)
{
    EditorRig rig;
    ASSERT_TRUE(rig.open(QStringLiteral("chars/ryuu/ryuu.def")));
    KV::Animations* list = rig.list();
    const unsigned count = list->count();
    const QString original = rig.text();
    // The new animation goes in after the selected row, so selecting row 2 puts it at row 3.
    rig.select(2, 0);
    // These fields supply what a user would enter for the new animation, and confirmNew whether
    // the dialog is accepted.
    rig.editor->newIdentifier = QStringLiteral("98765");
    rig.editor->newName = QStringLiteral("Fresh");
    rig.editor->newTime = 7;
    rig.action("anim_add")->trigger();
    ASSERT_EQ(list->count(), count + 1);
    EXPECT_EQ(list->selected(), 3u);
    EXPECT_EQ(list->at(3)->property(QStringLiteral("Identifier")).toString(), QStringLiteral("98765"));
    EXPECT_EQ(list->at(3)->name(), QStringLiteral("Fresh"));
    // Asserted, because the next line reads frame 0 and needs it to exist.
    ASSERT_EQ(list->at(3)->frameCount(), 1u);
    EXPECT_EQ(list->at(3)->frameAt(0)->delay(), 7);
    EXPECT_EQ(rig.editor->currentAnimation(), list->at(3));
    list->undo();
    EXPECT_EQ(rig.text(), original);

    // A refused dialog or an empty identifier adds nothing.
    rig.editor->confirmNew = false;
    rig.action("anim_add")->trigger();
    // Accepting again leaves the empty identifier as the only reason for the second attempt to add
    // nothing.
    rig.editor->confirmNew = true;
    rig.editor->newIdentifier.clear();
    rig.action("anim_add")->trigger();
    EXPECT_EQ(rig.text(), original);

    // Deleting without "confirm_delete" asks nothing.
    rig.select(1, 0);
    {
        // Scoped to this one action, so its texts hold nothing from other steps.
        MessageBoxCloser closer;
        rig.action("anim_delete")->trigger();
        EXPECT_TRUE(closer.texts.isEmpty());
    }
    EXPECT_EQ(list->count(), count - 1);
    list->undo();
    EXPECT_EQ(rig.text(), original);

    // Duplicating row 1 without a new identifier selects the copy after it.
    rig.select(1, 0);
    const QVariant identifier = list->at(1)->property(QStringLiteral("Identifier"));
    {
        // Answering No turns down a new identifier, so the copy shares the one of row 1. Duplicate
        // identifiers are therefore allowed in a list.
        MessageBoxCloser no(QMessageBox::No);
        rig.action("anim_duplicate")->trigger();
    }
    ASSERT_EQ(list->count(), count + 1);
    EXPECT_EQ(list->selected(), 2u);
    EXPECT_EQ(list->at(2)->property(QStringLiteral("Identifier")), identifier);
    list->undo();
    EXPECT_EQ(rig.text(), original);
}

TEST(AnimationList, OptimizeReportsTheRemovedLines)
{
    EditorRig rig;
    ASSERT_TRUE(rig.open(QStringLiteral("chars/sonic/sonic.def")));
    MessageBoxCloser closer(QMessageBox::Ok);
    rig.action("anim_optimize")->trigger();
    // Asserted, since first() below must not be called on an empty list.
    ASSERT_EQ(closer.texts.size(), 1);
    // The count depends on the character's file, so only the wording is fixed and the number may
    // be any run of digits.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Code clean, and \\d+ line\\(s\\) were removed in the optimization!$"))
                    .match(closer.texts.first())
                    .hasMatch())
        << closer.texts.first().toStdString();
}

TEST(AnimationList, FindOverTheFlagsAndReplaceInOnePass)
{
    // Rows 0 to 3 are named by the comment above each action and have the identifiers 10, 20, 30
    // and 110. Declared before the rig, the list is destroyed after it, so the editor does not
    // outlive the file it shows.
    LooseList loose(QStringLiteral("; Stand\n[Begin Action 10]\n0,0, 0,0, 5\n\n; Walk\n[Begin Action 20]\n0,1, 0,0, 5\n\n"
                                   "; Run\n[Begin Action 30]\n0,2, 0,0, 5\n\n; Stand again\n[Begin Action 110]\n0,3, 0,0, 5\n\n"));
    EditorRig rig;
    rig.editor->setCurrentFile(loose.list);
    KV::Animations* list = rig.list();
    ASSERT_EQ(list->count(), 4u);
    // Returns the rows hit. As the checks below show, flag 8 gives all hits at once, while without
    // it a search gives the next hit and selects it.
    const auto found = [&](const char* pattern, unsigned flags) {
        QList<unsigned> rows;
        for (const KV::ProjectFile::SearchResult& hit :
             rig.editor->find(KV::RegExp(QString::fromLatin1(pattern)), flags))
            rows << hit.line;
        return rows;
    };
    rig.select(0, 0);
    // Row 3 is a hit too, because 110 contains 10: a pattern may match part of an identifier.
    EXPECT_EQ(found("10", 8), QList<unsigned>({0, 3}));
    // The search starts after the selected row, so the 10 of row 0 itself is passed over and 110
    // is found.
    EXPECT_EQ(found("10", 0), QList<unsigned>({3}));
    EXPECT_EQ(list->selected(), 3u);
    // Forward from the last: nothing, unless wrapping.
    EXPECT_EQ(found("Stand", 0), QList<unsigned>());
    // Wrapping carries on from row 3 to the top, where row 0 is the first "Stand".
    EXPECT_EQ(found("Stand", 2), QList<unsigned>({0}));
    EXPECT_EQ(list->selected(), 0u);
    // Backward from the end.
    EXPECT_EQ(found("0", 1 | 4), QList<unsigned>({3}));
    rig.select(0, 0);
    // Nothing lies before row 0, so searching backward finds nothing. With wrapping it goes on
    // from the end, passes 110 and stops at 30 in row 2.
    EXPECT_EQ(found("30", 1), QList<unsigned>());
    EXPECT_EQ(found("30", 1 | 2), QList<unsigned>({2}));
    // An empty pattern finds nothing, though as a regular expression it would match any text.
    EXPECT_TRUE(found("", 8).isEmpty());
    // A name hit says so; "%1" replaces the whole name.
    const QList<KV::ProjectFile::SearchResult> walk = rig.editor->find(KV::RegExp(QStringLiteral("W(al)k")), 8);
    ASSERT_EQ(walk.size(), 1);
    EXPECT_EQ(walk.first().text, QStringLiteral("name"));
    // Only the groups are kept, without the whole match in front, so "%1" stands for the first
    // entry.
    EXPECT_EQ(walk.first().captures, QStringList({QStringLiteral("al")}));
    rig.editor->replace(walk, QStringLiteral("T%1k"));
    EXPECT_EQ(list->at(1)->name(), QStringLiteral("Talk"));
    // A captured "%2" is not substituted again.
    KV::ProjectFile::SearchResult hit;
    // A hit built by hand: line is a row of the list, not a line of text, and row 2 is "Run".
    hit.line = 2;
    hit.text = QStringLiteral("name");
    hit.captures = QStringList({QStringLiteral("%2"), QStringLiteral("x")});
    // In one pass "%1" becomes "%2" and the pattern's own "%2" becomes "x", giving "<%2|x>".
    // Replacing one after the other would give "<x|x>".
    rig.editor->replace({hit}, QStringLiteral("<%1|%2>"));
    EXPECT_EQ(list->at(2)->name(), QStringLiteral("<%2|x>"));
    // The identifier is replaced whole; a result past the end is skipped.
    const QList<KV::ProjectFile::SearchResult> ids = rig.editor->find(KV::RegExp(QStringLiteral("1(1)0")), 8);
    // Only 110 matches, with "1" captured, so "4%1" below gives "41".
    ASSERT_EQ(ids.size(), 1);
    KV::ProjectFile::SearchResult stale;
    stale.line = 99;
    rig.editor->replace({ids.first(), stale}, QStringLiteral("4%1"));
    EXPECT_EQ(list->at(3)->property(QStringLiteral("Identifier")).toString(), QStringLiteral("41"));
}

TEST(AnimationList, OnionSkinKeepsOneClampedFrameIndex)
{
    EditorRig rig;
    ASSERT_TRUE(rig.open(QStringLiteral("chars/ryuu/ryuu.def")));
    auto* check = rig.ui.widget<QCheckBox>("anim_onion_skin");
    ASSERT_NE(check, nullptr);
    // Off: the selectors change nothing.
    rig.bar("anim_onion_sel")->setValue(4);
    EXPECT_EQ(rig.label("anim_onion_lb"), QString());
    check->setChecked(true);
    // The selector counts from 0 like the list, so value 1 is the animation at row 1.
    rig.bar("anim_onion_sel")->setValue(1);
    const KV::AnimationCode* onion = rig.list()->at(1);
    const QString identifier = onion->property(QStringLiteral("Identifier")).toString();
    EXPECT_TRUE(rig.label("anim_onion_lb").startsWith(QStringLiteral("Animation: %1, Frame: ").arg(identifier)))
        << rig.label("anim_onion_lb").toStdString();
    // A remembered frame beyond the onion animation is clamped, and selector and frame agree.
    rig.bar("anim_onion_framesel")->setValue(rig.bar("anim_onion_framesel")->maximum());
    unsigned longest = 0;
    for (unsigned a = 0; a < rig.list()->count(); ++a) {
        // Ties move on to the later row, which does no harm: any animation with the highest frame
        // count will do.
        if (rig.list()->at(a)->frameCount() < rig.list()->at(longest)->frameCount())
            continue;
        longest = a;
    }
    rig.bar("anim_onion_sel")->setValue(int(longest));
    // Leaves the highest frame index in the file as the remembered one, so the switch to a
    // one-frame animation has something to clamp.
    rig.bar("anim_onion_framesel")->setValue(int(rig.list()->at(longest)->frameCount()) - 1);
    unsigned shortest = 0;
    // The bound is tested first, so at() is not called past the end. If no animation has exactly
    // one frame, the assertion below stops the test.
    while (shortest < rig.list()->count() && rig.list()->at(shortest)->frameCount() != 1)
        ++shortest;
    ASSERT_LT(shortest, rig.list()->count());
    rig.bar("anim_onion_sel")->setValue(int(shortest));
    // With one frame, 0 is the only valid index, so both the value and the maximum must come down
    // to it.
    EXPECT_EQ(rig.bar("anim_onion_framesel")->value(), 0);
    EXPECT_EQ(rig.bar("anim_onion_framesel")->maximum(), 0);

    // Finding an unknown onion animation says so and keeps the onion animation.
    const QString shown = rig.label("anim_onion_lb");
    {
        // One trigger() opens two dialogs in turn, the input and then the message box, and this
        // object answers both.
        DialogAnswerer answer(QStringLiteral("no such animation"));
        rig.action("anim_onion_find")->trigger();
        EXPECT_EQ(answer.texts, QStringList({QStringLiteral("No animation found!")}));
    }
    EXPECT_EQ(rig.label("anim_onion_lb"), shown);
    {
        DialogAnswerer answer(identifier);
        rig.action("anim_onion_find")->trigger();
        EXPECT_TRUE(answer.texts.isEmpty());
    }
    EXPECT_EQ(rig.bar("anim_onion_sel")->value(), 1);
}

TEST(AnimationList, TheCodeViewAndTheCodeDialog)
{
    EditorRig rig;
    ASSERT_TRUE(rig.open(QStringLiteral("chars/ryuu/ryuu.def")));
    // Two animations of several frames.
    unsigned first = 0;
    // No bound here or in the next search: the character must have two animations of at least
    // three frames. Three are needed because frame index 2 is selected later.
    while (rig.animation(first)->frameCount() < 3)
        ++first;
    unsigned second = first + 1;
    while (rig.animation(second)->frameCount() < 3)
        ++second;
    rig.select(int(first), 1);
    QAction* editCode = rig.action("anim_editcode");
    editCode->setChecked(true);
    EXPECT_EQ(rig.ui.workspaceShown, &rig.code);
    // The code workspace's zoom reaches the dialog's text as well.
    auto* dialog = rig.ui.mainWindow()->findChild<AnimEditTxt*>();
    ASSERT_NE(dialog, nullptr);
    auto* dialogText = dialog->findChild<KV::CodeEditor*>();
    ASSERT_NE(dialogText, nullptr);
    rig.code.zoomIn();
    // Compares the two sizes with each other, not with a fixed number, so the default font size
    // does not matter.
    EXPECT_EQ(dialogText->document()->defaultFont().pointSize(), rig.code.editor()->font().pointSize());
    rig.code.zoomOut();
    EXPECT_EQ(dialogText->document()->defaultFont().pointSize(), rig.code.editor()->font().pointSize());
    EXPECT_EQ(rig.list()->selected(), first);
    EXPECT_EQ(rig.animation(first)->selectedFrame(), 1u);
    // A line in the code selects its animation and frame.
    rig.editor->currLineChanged(rig.frame(second, 2)->block().blockNumber());
    // The line belongs to another animation than the selected one, so both the row and the frame
    // have to change.
    EXPECT_EQ(rig.list()->selected(), second);
    EXPECT_EQ(rig.editor->currentFrame(), rig.frame(second, 2));
    editCode->setChecked(false);
    EXPECT_EQ(rig.ui.workspaceShown, &rig.graphics);
    // The selection made in the code view must survive the return to the graphics view.
    EXPECT_EQ(rig.list()->selected(), second);
    EXPECT_EQ(rig.animation(second)->selectedFrame(), 2u);

    // The dialog applies its whole text to the current animation, one undo step.
    const QString original = rig.text();
    rig.action("anim_code")->trigger();
    EXPECT_TRUE(dialog->isVisible());
    // code() separates its lines with U+2029, the paragraph separator Qt uses in selected text,
    // while the dialog has plain newlines. Without the replacement equal texts would differ.
    EXPECT_EQ(dialog->text(), rig.animation(second)->code().replace(QChar(0x2029), QLatin1Char('\n')));
    const QString changed = dialog->text().replace(QStringLiteral("\n"), QStringLiteral("\n; applied\n"));
    // Emitted by hand in place of the dialog's own apply.
    emit dialog->updateFromText(changed);
    EXPECT_NE(rig.text(), original);
    EXPECT_EQ(rig.list()->selected(), second);
    rig.list()->undo();
    EXPECT_EQ(rig.text(), original);
    dialog->reject();
    // Rejecting the dialog stores its geometry in the options.
    EXPECT_FALSE(rig.ui.options.value(QStringLiteral("anim_editcode_geometry")).toRect().isNull());
    // Closing the file with the dialog open leaves nothing to apply to.
    rig.action("anim_code")->trigger();
    rig.close();
    emit dialog->updateFromText(QStringLiteral("[Begin Action 1]\n"));
    EXPECT_EQ(rig.editor->currentAnimation(), nullptr);
}

TEST(AnimationEditorBadInput, NoFileLeavesNothingOfTheOldOne)
{
    EditorRig rig;
    ASSERT_TRUE(rig.open(QStringLiteral("chars/raptor/raptor.def")));
    unsigned row = 0;
    // The frame count is tested first, so frame 1 is only asked for where it exists. It needs a
    // sprite for the info check below to mean anything.
    while (rig.animation(row)->frameCount() < 2 || !rig.frame(row, 1)->sprite())
        ++row;
    rig.select(int(row), 1);
    ASSERT_NE(rig.info.sprite, nullptr);
    rig.action("anim_play")->trigger();
    rig.timeLineWidget().setCurrentTick(3);
    // Closed while playing.
    rig.close();
    EXPECT_EQ(rig.editor->animations(), nullptr);
    EXPECT_EQ(rig.editor->currentAnimation(), nullptr);
    EXPECT_EQ(rig.editor->currentFrame(), nullptr);
    // The sprite and the boxes belonged to the closed file, so keeping these pointers would leave
    // them dangling.
    EXPECT_EQ(rig.info.sprite, nullptr);
    EXPECT_EQ(rig.editor->renderer()->boxes(KV::ContactBoxCode::Attack), nullptr);
    EXPECT_EQ(rig.editor->renderer()->boxes(KV::ContactBoxCode::Collision), nullptr);
    EXPECT_FALSE(rig.timeLineWidget().isPlaying());
    EXPECT_EQ(rig.label("anim_sel_lb"), QStringLiteral("0 / 0"));
    EXPECT_EQ(rig.label("anim_frame_sel_lb"), QStringLiteral("0 / 0"));
    // Without a file the actions have no current animation or frame to work on and must cope with
    // that.
    triggerEverything(rig);
    rig.editor->copy();
    rig.editor->paste();
    rig.editor->cut();
    EXPECT_TRUE(rig.editor->find(KV::RegExp(QStringLiteral("1")), 8).isEmpty());
}

TEST(AnimationEditorBadInput, OtherFilesEmptyListsFramelessAnimationsAndNegativeTimes)
{
    EditorRig rig;
    ASSERT_TRUE(rig.open(QStringLiteral("chars/sonic/sonic.def")));
    // The definition file is no animation file.
    rig.editor->setCurrentFile(rig.project->file(KV::Project::Main));
    EXPECT_EQ(rig.editor->currentAnimation(), nullptr);
    triggerEverything(rig);

    // The extra parentheses matter: without them this would declare a function named empty, not a
    // variable.
    LooseList empty((QString()));
    rig.editor->setCurrentFile(empty.list);
    EXPECT_EQ(rig.editor->currentAnimation(), nullptr);
    triggerEverything(rig);

    // Row 0 has no frames, row 1 only negative times, and row 2 a negative time between two
    // positive ones.
    LooseList odd(QStringLiteral("[Begin Action 1]\n\n[Begin Action 2]\n0,0, 0,0, -1\n0,1, 0,0, -5\n"
                                 "[Begin Action 3]\n0,0, 0,0, 4\n0,1, 0,0, -1\n0,2, 0,0, 3\n"));
    rig.editor->setCurrentFile(odd.list);
    rig.select(0, 0);
    // Frame 0 was asked for, but the animation has none, so the current frame must be null.
    EXPECT_EQ(rig.editor->currentFrame(), nullptr);
    EXPECT_EQ(rig.label("anim_frame_sel_lb"), QStringLiteral("0 / 0"));
    KV::TimeLine::Marker marker;
    EXPECT_FALSE(rig.timeLine().markerAtTick(0, marker));
    triggerEverything(rig);
    rig.select(2, 2);
    // The label counts from 1, select() from 0. The -1 is not the time of the chosen frame, which
    // is 3 in the text above.
    EXPECT_EQ(rig.label("anim_frame_sel_lb"), QStringLiteral("3 / 3 - -1 ticks"));
    // Frame 0 takes 4 ticks and the frame with time -1 adds none, so the third frame starts at 4 +
    // 0 = 4.
    EXPECT_EQ(rig.timeLineWidget().currentTick(), 4u);
    EXPECT_TRUE(rig.timeLine().markerAtTick(4, marker));
    EXPECT_EQ(marker.color, QColor(190, 110, 40));
    EXPECT_FALSE(rig.timeLine().markerAtTick(3, marker));
    rig.select(1, 1);
    EXPECT_EQ(rig.label("anim_frame_sel_lb"), QStringLiteral("2 / 2 - -1 ticks"));
    rig.action("anim_play")->trigger();
    // Runs through ticks 1, 8, 15 and so on up to 197 during playback, far beyond the few ticks
    // these frames last.
    for (unsigned tick = 1; tick < 200; tick += 7)
        rig.timeLineWidget().setCurrentTick(tick);
    triggerEverything(rig);
    // The loose lists were declared after the rig and are destroyed before it, so the editor has
    // to let go of the last one first.
    rig.editor->setCurrentFile(nullptr);
}
