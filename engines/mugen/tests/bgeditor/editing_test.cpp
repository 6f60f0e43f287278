// The element list: the selector, adding, removing, duplicating, the clipboard, find and
// replace, and the edits made in the preview (drag, scale, window).
#include "bgeditor/editorrig.h"

#include "background/mbackground.h"
#include "background/mbackgrounddef.h"
#include "background/mbackgrounds.h"
#include "stage/addbg.h"
#include "stage/mbackgroundeditor.h"

#include "kv/code/codedocument.h"
#include "kv/core/regexp.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using BgEditorTest::EditorRig;

// Shared by most tests below. Only a1 has a start line, so an added offset can be told from a
// value newly written, and the names are a letter and a digit, which gives the search pattern two
// captures.
const QString s_three = QStringLiteral("[BGDef]\n[BG a1]\ntype = normal\nstart = 1, 2\n"
                                       "[BG b2]\ntype = normal\n[BG c3]\ntype = normal\n");

// Checks the lists after an edit against freshly made ones, then undoes once. A single undo must
// restore the whole text, so an edit may not leave more than one undo step. The rig is left at
// `before`, from which callers carry on. It works on rig.stage, so it needs a document from
// show().
void expectFreshAndUndo(EditorRig& rig, const QString& before)
{
    EXPECT_EQ(StageTest::joined(rig.stage->lists()), StageTest::joined(rig.stage->freshLists()));
    rig.stage->document().undo();
    EXPECT_EQ(rig.text(), before);
}

TEST(ElementList, SelectorLabelAndNeutralFieldsOfAnEmptyDefinition)
{
    EditorRig rig;
    rig.show(s_three);
    rig.select(1);
    EXPECT_EQ(rig.label("bgs_sel_lb"), QStringLiteral("2 / 3"));
    EXPECT_EQ(rig.element()->name(), QStringLiteral("b2"));
    // Shown in the same rig after a filled definition, so the fields must drop what they held for
    // b2 and go to their neutral values: -1 for sprite group and animation, 1 for the delta.
    rig.show(QStringLiteral("[BGDef]\nspr = x.sff\n"));
    EXPECT_EQ(rig.label("bgs_sel_lb"), QStringLiteral("0 / 0"));
    EXPECT_EQ(rig.widget<QSpinBox>("bgs_spr_grp")->value(), -1);
    EXPECT_EQ(rig.widget<QSpinBox>("bgs_anim_no")->value(), -1);
    EXPECT_EQ(rig.widget<QDoubleSpinBox>("bgs_delta_x")->value(), 1.0);
    EXPECT_FALSE(rig.element());
}

TEST(ElementList, AddWritesTheSectionAfterTheCurrentElement)
{
    EditorRig rig;
    rig.show(s_three);
    rig.select(0);
    const QString before = rig.text();
    // The index is the row in the dialog's type list: 0 is normal, 1 anim and 2 parallax.
    rig.add(QStringLiteral("new"), 0);
    EXPECT_EQ(rig.definition()->elements().at(1)->name(), QStringLiteral("new"));
    // The new header stands right behind a1's last line and so ahead of b2. Case is ignored, as
    // the test does not depend on how the words are capitalised.
    EXPECT_TRUE(rig.text().contains(QLatin1String("start = 1, 2\n[BG new]\ntype = normal"), Qt::CaseInsensitive))
        << rig.text().toStdString();
    // The added element becomes the current one: index 1 of now four reads "2 / 4".
    EXPECT_EQ(rig.label("bgs_sel_lb"), QStringLiteral("2 / 4"));
    expectFreshAndUndo(rig, before);

    // After the undo there are three elements again and index 2 is the last, so the new section
    // goes to the end of the definition.
    rig.select(2);
    rig.add(QStringLiteral("anim"), 1);
    EXPECT_EQ(rig.definition()->elements().last()->name(), QStringLiteral("anim"));
    EXPECT_EQ(rig.definition()->elements().last()->type(), unsigned(MDescriptorIds::Element::Anim));

    rig.show(QStringLiteral("[BGDef]\n"));
    rig.add(QStringLiteral("first"), 0);
    ASSERT_EQ(rig.definition()->elements().size(), 1);
    EXPECT_EQ(rig.label("bgs_sel_lb"), QStringLiteral("1 / 1"));
}

// A screenpack's element takes its definition's word; a definition on the last line, with
// no line break after it, takes the new section on a line of its own.
TEST(ElementList, AddTakesTheDefinitionsWordAndALineOfItsOwn)
{
    EditorRig rig;
    ASSERT_TRUE(rig.open(QStringLiteral("data/3S/system.def")));
    rig.chooseDefinition(0);
    // The rest of the test needs a definition whose elements are headed TitleBG instead of BG.
    ASSERT_TRUE(rig.definition()->takes(QStringLiteral("TitleBG")));
    rig.select(0);
    QString before = rig.text();
    rig.add(QStringLiteral("new"), 0);
    ASSERT_EQ(rig.definition()->elements().at(1)->name(), QStringLiteral("new"));
    EXPECT_TRUE(rig.text().contains(QLatin1String("[TitleBG new]\ntype = normal\n"), Qt::CaseInsensitive));
    EXPECT_TRUE(rig.ui.questions.isEmpty());
    // A project opened from a file has no rig.stage, so expectFreshAndUndo() cannot be used and
    // the undo goes through the document of the backgrounds.
    rig.editor->view().backgrounds()->document()->undo();
    EXPECT_EQ(rig.text(), before);

    rig.show(QStringLiteral("[BGDef]"));
    rig.add(QStringLiteral("x"), 2);
    // Were the header put on the same line as "[BGDef]", there would be no element to count here.
    ASSERT_EQ(rig.definition()->elements().size(), 1);
    EXPECT_EQ(rig.element()->name(), QStringLiteral("x"));
    EXPECT_EQ(rig.element()->type(), unsigned(MDescriptorIds::Element::Parallax));
    EXPECT_TRUE(rig.ui.questions.isEmpty()) << rig.text().toStdString();
    expectFreshAndUndo(rig, QStringLiteral("[BGDef]"));
}

TEST(ElementList, AddRefusesANameThatBreaksTheHeader)
{
    EditorRig rig;
    rig.show(s_three);
    rig.select(0);
    const QString before = rig.text();
    // With this name the header would read "[BG x] [BGDef]" and close too early. The rig accepts
    // the dialog directly, past its OK button, so this tests the editor's own refusal and not the
    // dialog's.
    rig.add(QStringLiteral("x] [BGDef"), 0);
    EXPECT_EQ(rig.text(), before);
}

TEST(ElementList, TheAddDialogOffersOkOnlyForAHeaderName)
{
    AddBG dialog(nullptr);
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("name"));
    QPushButton* ok = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    name->setText(QStringLiteral("sky"));
    EXPECT_TRUE(ok->isEnabled());
    // setText() does not pass through the validator, so a bad name can be in the field; the OK
    // button has to notice it.
    name->setText(QStringLiteral("sky]"));
    EXPECT_FALSE(ok->isEnabled());
    QString typed = QStringLiteral("a,b");
    int position = 0;
    // Invalid, not Intermediate: a line edit turns such a key press down, so a comma cannot be
    // typed at all.
    EXPECT_EQ(name->validator()->validate(typed, position), QValidator::Invalid);
    const MDescriptorIds::Element::Type types[] = {MDescriptorIds::Element::Normal, MDescriptorIds::Element::Anim,
                                                   MDescriptorIds::Element::Parallax, MDescriptorIds::Element::Dummy};
    // The order of the rows must stay that of types[], since EditorRig::add() picks a type by its
    // row.
    for (int i = 0; i < 4; ++i) {
        dialog.findChild<QComboBox*>(QStringLiteral("type"))->setCurrentIndex(i);
        EXPECT_EQ(dialog.type(), types[i]);
    }
}

TEST(ElementList, ACancelledAddWritesNothing)
{
    EditorRig rig;
    rig.show(s_three);
    rig.select(1);
    const QString before = rig.text();
    // Set up before add() is called: the timer fires in the event loop of the open dialog, while
    // add() is still waiting for it.
    QTimer::singleShot(0, [] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<AddBG*>(top)) {
                // A valid name is filled in first, so that it is the cancelling that keeps the
                // text unchanged and not an empty name.
                dialog->findChild<QLineEdit*>(QStringLiteral("name"))->setText(QStringLiteral("kept out"));
                dialog->reject();
            }
        }
    });
    rig.editor->add();
    EXPECT_EQ(rig.text(), before);
    // Not even an empty undo step may be left behind.
    EXPECT_FALSE(rig.stage->document().isUndoAvailable());
    EXPECT_EQ(rig.label("bgs_sel_lb"), QStringLiteral("2 / 3"));
}

TEST(ElementList, AddWithoutADefinitionDoesNothing)
{
    EditorRig rig;
    rig.show(QStringLiteral("[BG alone]\ntype = normal\n"));
    EXPECT_FALSE(rig.definition());
    const QString before = rig.text();
    // No timer is waiting to close a dialog here, so add() has to return without opening one.
    rig.editor->add();
    EXPECT_EQ(rig.text(), before);
    EXPECT_FALSE(rig.action("bgs_add")->isEnabled());
}

TEST(ElementList, RemoveAndDuplicate)
{
    EditorRig rig;
    rig.show(s_three);
    rig.select(1);
    QString before = rig.text();
    // No confirm_delete option is set yet, so this removal goes ahead; the second one below is
    // asked about and answered with No.
    rig.editor->del();
    EXPECT_EQ(rig.definition()->elements().size(), 2);
    EXPECT_FALSE(rig.text().contains(QLatin1String("b2")));
    expectFreshAndUndo(rig, before);

    rig.ui.options.insert(QStringLiteral("confirm_delete"), true);
    rig.ui.answer = KV::Interface::No;
    rig.select(1);
    rig.editor->del();
    EXPECT_EQ(rig.text(), before);
    ASSERT_FALSE(rig.ui.questions.isEmpty());
    EXPECT_EQ(rig.ui.questions.last().text, QStringLiteral("Do you really want to delete the background?"));
    // Takes the prepared No away, so it does not answer questions in the steps that follow.
    rig.ui.answer.reset();

    rig.select(0);
    rig.editor->duplicate();
    ASSERT_EQ(rig.definition()->elements().size(), 4);
    // The copy stands directly behind its original and keeps the name, so names need not be
    // unique. It also becomes the current element.
    EXPECT_EQ(rig.definition()->elements().at(1)->name(), QStringLiteral("a1"));
    EXPECT_EQ(rig.definition()->elements().at(1)->settings().start, QPointF(1, 2));
    EXPECT_EQ(rig.element(), rig.definition()->elements().at(1));
    expectFreshAndUndo(rig, before);
}

// Pasting replaces the current element's whole section with the clipboard, whatever it
// holds; the section's line break stays, so the next header keeps its line.
TEST(ElementList, PasteReplacesTheCurrentSection)
{
    // What copy() must put on the clipboard: the section from its header to its last line break.
    const QString a1 = QStringLiteral("[BG a1]\ntype = normal\nstart = 1, 2\n");
    const struct
    {
        int over;
        const char* clipboard; // null: the copy of a1
        const char* text;
    } cases[] = {
        {2, nullptr, "[BGDef]\n[BG a1]\ntype = normal\nstart = 1, 2\n[BG b2]\ntype = normal\n"
                     "[BG a1]\ntype = normal\nstart = 1, 2\n"},
        {1, nullptr, "[BGDef]\n[BG a1]\ntype = normal\nstart = 1, 2\n[BG a1]\ntype = normal\nstart = 1, 2\n"
                     "[BG c3]\ntype = normal\n"},
        {1, "spriteno = 1, 1", "[BGDef]\n[BG a1]\ntype = normal\nstart = 1, 2\nspriteno = 1, 1\n[BG c3]\ntype = normal\n"},
    };
    for (const auto& c : cases) {
        EditorRig rig;
        rig.show(s_three);
        rig.select(0);
        rig.editor->copy();
        EXPECT_EQ(QApplication::clipboard()->text(), a1);
        // Done after copy(), which has filled the clipboard with a1.
        if (c.clipboard)
            QApplication::clipboard()->setText(QString::fromUtf8(c.clipboard));
        rig.select(c.over);
        rig.editor->paste();
        EXPECT_EQ(rig.text().toStdString(), c.text);
        expectFreshAndUndo(rig, s_three);
    }

    EditorRig rig;
    rig.show(s_three);
    rig.select(0);
    rig.editor->cut();
    EXPECT_EQ(rig.definition()->elements().size(), 2);
    // cut() leaves the same text on the clipboard as copy() does.
    EXPECT_EQ(QApplication::clipboard()->text(), a1);
}

TEST(ElementList, FindAndReplaceNames)
{
    EditorRig rig;
    rig.show(s_three);
    // The search depends on the current element, so c3 is selected first. From there the flag 2
    // finds element 0 alone, 1 | 4 finds element 2 alone and 8 finds all three.
    rig.select(2);
    const KV::RegExp pattern(QStringLiteral("([a-c])(\\d)"));
    QList<KV::ProjectFile::SearchResult> hits = rig.editor->find(pattern, 2);
    ASSERT_EQ(hits.size(), 1);
    // For these hits `line` is the element's index in the definition, not a line of text.
    EXPECT_EQ(hits.first().line, 0u);
    hits = rig.editor->find(pattern, 1 | 4);
    ASSERT_EQ(hits.size(), 1);
    EXPECT_EQ(hits.first().line, 2u);
    hits = rig.editor->find(pattern, 8);
    ASSERT_EQ(hits.size(), 3);

    // One pass: a capture that looks like a placeholder stays as it is.
    const QString before = rig.text();
    // The second hit gets "%2" as its first capture. Filled in one pass, "x%1%2" becomes "x%29";
    // filling %1 first and then %2 would also replace the inserted "%2" and give "x99".
    hits[1].captures = QStringList{QStringLiteral("%2"), QStringLiteral("9")};
    rig.editor->replace(hits, QStringLiteral("x%1%2"));
    EXPECT_EQ(rig.definition()->elements().at(0)->name(), QStringLiteral("xa1"));
    EXPECT_TRUE(rig.text().contains(QLatin1String("[BG x%29]"))) << rig.text().toStdString();
    EXPECT_EQ(rig.definition()->elements().at(2)->name(), QStringLiteral("xc3"));
    // The three renamings are one step, so one undo takes them all back.
    rig.stage->document().undo();
    EXPECT_EQ(rig.text(), before);

    // A name that would break the header is refused and reported.
    rig.ui.questions.clear();
    // Searched again because the earlier hits carry the changed captures.
    hits = rig.editor->find(pattern, 8);
    rig.editor->replace(hits, QStringLiteral("%1]"));
    EXPECT_EQ(rig.text(), before);
    // Three hits are refused, but the user is told once.
    EXPECT_EQ(rig.ui.questions.size(), 1);
}

TEST(PreviewEdits, DragWritesOneStartLine)
{
    EditorRig rig;
    rig.show(s_three);
    rig.select(0);
    const QString before = rig.text();
    // While the drag goes on only the field follows: 1 + 3 gives 4. The text waits for the
    // release, so a drag makes a single undo step.
    rig.editor->itemMoved(0, QPoint(3, 4));
    EXPECT_EQ(rig.widget<QDoubleSpinBox>("bgs_start_x")->value(), 4.0);
    EXPECT_EQ(rig.text(), before);
    // The offset counts from where the drag began, not from the last move: 1 + 10 = 11 and 2 + 20
    // = 22.
    rig.editor->itemReleased(0, QPoint(10, 20));
    EXPECT_TRUE(rig.text().contains(QLatin1String("start = 11, 22")));
    EXPECT_EQ(rig.widget<QDoubleSpinBox>("bgs_start_y")->value(), 22.0);
    expectFreshAndUndo(rig, before);
    // Another element than the current one: only its own line.
    rig.select(0);
    // c3 has no start line and so begins at 0, 0; the offset 1, 1 is written as its start. The
    // selected a1 must keep 1, 2.
    rig.editor->itemReleased(2, QPoint(1, 1));
    EXPECT_EQ(rig.definition()->elements().at(2)->settings().start, QPointF(1, 1));
    EXPECT_EQ(rig.definition()->elements().at(0)->settings().start, QPointF(1, 2));
}

TEST(PreviewEdits, ScaleAndWindowsAtTickZero)
{
    EditorRig rig;
    rig.show(s_three, 0x02000000);
    rig.select(0);
    QString before = rig.text();
    rig.editor->itemScaled(0, QPointF(2, 0.5));
    EXPECT_TRUE(rig.text().contains(QLatin1String("scalestart = 2, 0.5"))) << rig.text().toStdString();
    expectFreshAndUndo(rig, before);

    // A 1.0 window is written from the screen's left edge.
    rig.editor->windowChanged(0, QRect(QPoint(-100, 10), QPoint(50, 100)));
    EXPECT_TRUE(rig.text().contains(QLatin1String("window = 60, 10, 210, 100"))) << rig.text().toStdString();
    EXPECT_EQ(rig.widget<QSpinBox>("bgs_window_left")->value(), 60);
    expectFreshAndUndo(rig, before);

    rig.show(s_three, 0x03000000);
    rig.select(0);
    before = rig.text();
    rig.editor->windowChanged(0, QRect(QPoint(-100, 10), QPoint(50, 100)));
    // With this version the line is maskwindow and the x values stay counted from the middle, so
    // -100 is written unchanged.
    EXPECT_TRUE(rig.text().contains(QLatin1String("maskwindow = -100, 10, 50, 100"))) << rig.text().toStdString();
    const QString windowed = rig.text();
    expectFreshAndUndo(rig, before);
    // Brings the window back after the undo, as the next step needs one to take away.
    rig.stage->document().redo();
    EXPECT_EQ(rig.text(), windowed);
    // The whole screen takes the window away.
    rig.select(0);
    // QRect built from two points includes both corners: -160 to 159 is 320 wide and 0 to 239 is
    // 240 high.
    rig.editor->windowChanged(0, QRect(QPoint(-160, 0), QPoint(159, 239)));
    // The search text is also part of "maskwindow", so neither kind of line may be left.
    EXPECT_FALSE(rig.text().contains(QLatin1String("window")));
    EXPECT_EQ(rig.widget<QComboBox>("bgs_window_mode")->currentIndex(), 0);
    // The undo leads back to the text with the window, not to the one before it.
    expectFreshAndUndo(rig, windowed);
}

} // namespace
