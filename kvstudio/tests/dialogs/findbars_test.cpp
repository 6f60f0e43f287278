/*
 * Checks the requests that the quick find bar and the multi-line find dialog send out; no editor
 * takes part. Both turn their fields and buttons into doFind and doReplace signals, whose last
 * argument holds option bits, and signal spies record them. The bar also writes its toggles to the
 * shared ConfigManager, so tests that depend on them load the defaults before building it.
 */
#include "managers/configmanager.h"
#include "search/equickfind.h"
#include "search/finddlgmlt.h"
#include "shell/names.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

#include <gtest/gtest.h>

#include <utility>

namespace {

// Combined with the low option bits and expected back unchanged in the signal: with 2 it gives
// 0x40000002.
const uint silent = 0x40000000;

// Relies on findChildren() giving the buttons in the order they were added: regular expression is
// at 0 and circular at 3. Buttons nested deeper are left out, and a bar with fewer than four gives
// a shorter list.
QList<QToolButton*> toggles(const EQuickFind& bar)
{
    return bar.findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly).mid(0, 4);
}

// The store is saved while the window, and so the bar, still exists: each toggle is in it as
// soon as it changes.
TEST(QuickFind, FirstStartHasOnlyCircularOnAndTheTogglesAreKept)
{
    // The store is shared by the whole process, so it is reset before the bar takes its starting
    // state from it.
    KVS::ConfigManager::instance()->loadDefaults();
    EQuickFind bar(nullptr);
    const QList<QToolButton*> buttons = toggles(bar);
    ASSERT_EQ(buttons.size(), 4);
    EXPECT_FALSE(buttons[0]->isChecked());
    EXPECT_FALSE(buttons[1]->isChecked());
    EXPECT_FALSE(buttons[2]->isChecked());
    EXPECT_TRUE(buttons[3]->isChecked());
    buttons[0]->setChecked(true);
    buttons[3]->setChecked(false);
    // A reference to the live map, so the checks see what the toggles wrote without any save.
    const QMap<QString, QVariant>& values = KVS::ConfigManager::instance()->values;
    EXPECT_TRUE(values.value(QLatin1String(KVS::Names::quicksearchRegexp)).toBool());
    EXPECT_FALSE(values.value(QLatin1String(KVS::Names::quicksearchCircular)).toBool());
    EXPECT_FALSE(values.value(QLatin1String(KVS::Names::quicksearchCase)).toBool());
    // Nobody touched this toggle, yet its key is in the store too.
    EXPECT_TRUE(values.contains(QLatin1String(KVS::Names::quicksearchBack)));
}

TEST(QuickFind, PatternsAndOptionBits)
{
    KVS::ConfigManager::instance()->loadDefaults();
    EQuickFind bar(nullptr);
    QSignalSpy finds(&bar, &EQuickFind::doFind);
    const QList<QToolButton*> buttons = toggles(bar);

    // activate() searches at once and adds the silent bit. With regular expressions off, the dot
    // and brackets are escaped to match literally.
    bar.activate(QStringLiteral("a.b[1]"));
    ASSERT_EQ(finds.size(), 1);
    EXPECT_EQ(finds[0][0].toString(), QStringLiteral("a\\.b\\[1\\]"));
    EXPECT_FALSE(finds[0][1].toBool());
    EXPECT_EQ(finds[0][2].toUInt(), silent | 2u);

    buttons[0]->setChecked(true);
    buttons[1]->setChecked(true);
    buttons[2]->setChecked(true);
    bar.find();
    EXPECT_EQ(finds[1][0].toString(), QStringLiteral("a.b[1]"));
    EXPECT_TRUE(finds[1][1].toBool());
    // The 2 was already there with circular on; turning on the other three toggles adds the 1. A
    // plain find() carries no silent bit.
    EXPECT_EQ(finds[1][2].toUInt(), 3u);

    // An empty text searches again for the text in the field.
    bar.activate(QString());
    EXPECT_EQ(finds[2][0].toString(), QStringLiteral("a.b[1]"));
}

TEST(QuickFind, ReplaceButtonsAndClosing)
{
    EQuickFind bar(nullptr);
    QSignalSpy replaces(&bar, &EQuickFind::doReplace);
    QSignalSpy closed(&bar, &EQuickFind::closed);
    // The second line edit holds the replacement; the position again depends on the order of
    // creation.
    bar.findChildren<QLineEdit*>().at(1)->setText(QStringLiteral("new"));
    bar.replace();
    bar.replaceAll();
    ASSERT_EQ(replaces.size(), 2);
    EXPECT_EQ(replaces[0][0].toString(), QStringLiteral("new"));
    EXPECT_EQ(replaces[0][1].toUInt(), 0u);
    // Bit 8 marks a replacement of all matches; a single one is sent with 0.
    EXPECT_EQ(replaces[1][1].toUInt(), 8u);

    // Shown first, so that hide() is a real change from visible to hidden, which must emit
    // closed() once.
    bar.show();
    bar.hide();
    EXPECT_EQ(closed.size(), 1);
    EXPECT_TRUE(bar.isHidden());
}

TEST(QuickFind, KeypadEnterActsLikeReturn)
{
    // A whole key stroke, press and release: one replacement each.
    const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {{Qt::Key_Enter, Qt::KeypadModifier},
                                                              {Qt::Key_Return, Qt::NoModifier}};
    for (const auto& [key, modifiers] : keys) {
        EQuickFind bar(nullptr);
        QSignalSpy replaces(&bar, &EQuickFind::doReplace);
        QLineEdit* field = bar.findChildren<QLineEdit*>().at(1);
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(field, &press);
        // The release goes to the same field: if press and release both led to a replacement, the
        // count would be 2.
        QKeyEvent release(QEvent::KeyRelease, key, modifiers);
        QApplication::sendEvent(field, &release);
        EXPECT_EQ(replaces.size(), 1) << (key == Qt::Key_Enter ? "keypad Enter" : "Return");
    }
}

class MultiLineFind : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The text mixes a line break with characters that have a meaning in patterns, so a
        // missing escape would show.
        dialog.findChild<QPlainTextEdit*>(QStringLiteral("findTxt"))->setPlainText(QStringLiteral("a.b\n[c]*"));
        dialog.findChild<QPlainTextEdit*>(QStringLiteral("replaceTxt"))->setPlainText(QStringLiteral("x\ny"));
    }

    void click(const char* name) { dialog.findChild<QPushButton*>(QLatin1String(name))->click(); }

    FindDlgMlt dialog{nullptr};
    QSignalSpy finds{&dialog, &FindDlgMlt::doFind};
    QSignalSpy replaces{&dialog, &FindDlgMlt::doReplace};
};

TEST_F(MultiLineFind, SearchesTheWholeTextLiterally)
{
    click("next_but");
    ASSERT_EQ(finds.size(), 1);
    // The line break is escaped as well, so a backslash stands before it.
    EXPECT_EQ(finds[0][0].toString(), QStringLiteral("a\\.b\\\n\\[c\\]\\*"));
    EXPECT_EQ(finds[0][2].toUInt(), 0u);
    click("previous_but");
    // Bit 1 means backwards; the forward search above sent 0.
    EXPECT_EQ(finds[1][2].toUInt(), 1u);
}

TEST_F(MultiLineFind, ReplacementsFollowTheLastDirection)
{
    click("previous_but");
    click("next_but_2");
    ASSERT_EQ(replaces.size(), 1);
    EXPECT_EQ(replaces[0][0].toString(), QStringLiteral("x\ny"));
    // The replacement is sent with 0 although the last search went backwards.
    EXPECT_EQ(replaces[0][1].toUInt(), 0u);
    // find() adds the remembered direction to the bits it is given: silent | 1 after
    // "previous_but", silent alone after "next_but".
    dialog.find(silent);
    EXPECT_EQ(finds.last()[2].toUInt(), silent | 1u);
    click("next_but");
    dialog.find(silent);
    EXPECT_EQ(finds.last()[2].toUInt(), silent);

    // Emptied so that the one find sent by "all_but" can be counted. That button sends both a find
    // and a replace, each with bit 8.
    finds.clear();
    click("all_but");
    ASSERT_EQ(finds.size(), 1);
    EXPECT_EQ(finds[0][2].toUInt(), 8u);
    EXPECT_EQ(replaces.last()[1].toUInt(), 8u);
}

TEST_F(MultiLineFind, ReopensWhereItWasClosed)
{
    dialog.showDlg();
    dialog.move(120, 80);
    // Read back instead of assuming 120, 80, since the window system may place the window
    // elsewhere.
    const QPoint place = dialog.pos();
    dialog.close();
    // Moves the closed dialog away, so showDlg() has to restore the place itself.
    dialog.move(0, 0);
    dialog.showDlg();
    EXPECT_EQ(dialog.pos(), place);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Find/Replace (multi-line)"));
}

} // namespace
