/*
 * Opens the two dialogs without showing them, finds their child widgets by object name and drives
 * those, then compares what the dialog getters return. The encoding dialog is checked against the
 * codec table, which has to be initialized before its count and names are read.
 */
#include "kv/codeeditor/encdlg.h"
#include "kv/codeeditor/gotodlg.h"
#include "kv/code/textcodecs.h"

#include <QComboBox>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(EncDlg, ListsEveryCodecInIndexOrder)
{
    KV::TextCodecs::initialize();
    const int n = KV::TextCodecs::count();
    // The dialog below opens on index 2, so the table must hold at least three codecs.
    ASSERT_GT(n, 2);
    EncDlg dialog(nullptr, 2);
    auto* box = dialog.findChild<QComboBox*>(QStringLiteral("codePage"));
    ASSERT_NE(nullptr, box);
    ASSERT_EQ(n, box->count());
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(KV::TextCodecs::displayName(i) + QStringLiteral(" - ") + KV::TextCodecs::name(i), box->itemText(i));
    EXPECT_EQ(2, dialog.index());
    box->setCurrentIndex(n - 1);
    EXPECT_EQ(n - 1, dialog.index());
}

TEST(EncDlg, OutOfRangeStartsWithoutEntry)
{
    KV::TextCodecs::initialize();
    // One below the range, the first index past it and one further out: each must leave the box
    // with no entry chosen.
    for (int current : {-1, KV::TextCodecs::count(), KV::TextCodecs::count() + 5}) {
        EncDlg dialog(nullptr, current);
        EXPECT_EQ(-1, dialog.index()) << current;
    }
}

TEST(GoToDlg, ClampsAndReplacesTheValueWhenTyping)
{
    struct Case
    {
        int value;
        const char* typed;
        int expected;
    };
    // 0 is raised to 1, typing 7 over 42 gives 7 rather than 427, and the ninth digit of 123456789
    // is dropped.
    const Case cases[] = {{0, "", 1}, {42, "", 42}, {42, "7", 7}, {5, "123456789", 12345678}};
    for (const Case& c : cases) {
        GoToDlg dialog(nullptr, c.value);
        auto* spin = dialog.findChild<QSpinBox*>(QStringLiteral("spinBox"));
        ASSERT_NE(nullptr, spin);
        if (*c.typed)
            QTest::keyClicks(spin, QString::fromLatin1(c.typed));
        EXPECT_EQ(c.expected, dialog.getValue()) << c.value << " " << c.typed;
    }
}

} // namespace
