// The variable log of state files and the dialog that asks for its options.
#include "document/documenttest.h"
#include "document/mvarcodedocmodel.h"
#include "document/mvarcodedocument.h"
#include "variables/mvarlog.h"
#include "variables/vardlg.h"

#include "support/kvtest.h"

#include <QCheckBox>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Runs updateVars directly, as the log is read from lists that otherwise fill only when the timer
// fires. The check is an EXPECT because an ASSERT cannot be used in a function that returns a
// value.
std::unique_ptr<MVarCodeDocument> stateDocument(const QString& text)
{
    DocumentTest::ui();
    auto doc = std::make_unique<MVarCodeDocument>(MCodeFile::StateFile);
    doc->fromString(text);
    EXPECT_TRUE(QMetaObject::invokeMethod(doc.get(), "updateVars", Qt::DirectConnection));
    return doc;
}

QString log(const QList<KV::ProjectFile*>& files, const VarDlgInfo& info = VarDlgInfo())
{
    return MVarLog::text(files, info);
}

// Each header brings its own blank line, and each list ends with another, so an empty list shows
// as the header and two blank lines.
const QString integerHeader = QStringLiteral(";---------------------- Integer variable list ----------------------\n\n");
const QString floatHeader = QStringLiteral(";---------------------- Float variable list ----------------------\n\n");

struct FormatCase
{
    quint8 format;
    bool commaSeparated;
    QStringList names;
    QString joined;
};

// Format 0 keeps the part before the dash, 1 the part after it and 2 the whole name. A name
// without a dash, such as 210, is the same in all three. Without commas each further name gets its
// own line, which starts with a semicolon so that the log stays a comment.
TEST(VarLog, NamesAreJoinedByFormat)
{
    const QStringList names{QStringLiteral("200 - Stand"), QStringLiteral("210"), QStringLiteral("15 - Crouch")};
    const FormatCase cases[] = {
        {0, true, names, QStringLiteral("200, 210, 15")},
        {1, true, names, QStringLiteral("Stand, 210, Crouch")},
        {2, true, names, QStringLiteral("200 - Stand, 210, 15 - Crouch")},
        {0, false, names, QStringLiteral("200\n;          210\n;          15")},
        {0, true, {}, QString()},
    };
    for (const FormatCase& c : cases)
        EXPECT_EQ(c.joined, stringFmt(c.format, c.commaSeparated, c.names)) << int(c.format) << c.commaSeparated;
}

// The log of a real character's states: each variable with the state definitions that set it.
TEST(VarLog, RealCharacter)
{
    const auto doc = stateDocument(QString::fromLatin1(KVTest::readFile(KVTest::fixturePath(QStringLiteral("chars/ryuu/ryuu.cns")))));
    // A definition is listed under each variable it writes, so 1301 appears three times. One-digit
    // numbers get a space in front to line up with the others.
    EXPECT_EQ(integerHeader
                  + QStringLiteral("; var(2):= 810\n; var(4):= 191\n;var(10):= 1301, 1310\n;var(12):= 1301, 1310\n"
                                   ";var(20):= 1300, 1301\n;var(59):= 181, 195\n\n")
                  + floatHeader + QStringLiteral("\n"),
              log({doc.get()}));
}

TEST(VarLog, NumbersArePaddedAndNamesListedOncePerText)
{
    const auto first = stateDocument(QStringLiteral("[Statedef 9]\n[State 9, a]\ntype = VarSet\ntrigger1 = 1\nvar(9) = 1\n"
                                                    "[Statedef 10]\n[State 10, a]\ntype = VarSet\ntrigger1 = 1\nvar(10) = 1\n"));
    const auto second = stateDocument(QStringLiteral("[Statedef 10]\n[State 10, a]\ntype = VarSet\ntrigger1 = 1\nvar(10) = 1\n"
                                                     "[Statedef 11]\n[State 11, a]\ntype = VarSet\ntrigger1 = 1\nfvar(0) = 1\n"));
    // Both files have a definition 10 that writes var(10), yet the number is listed once, because
    // equal names are merged across files.
    EXPECT_EQ(integerHeader + QStringLiteral("; var(9):= 9\n;var(10):= 10\n\n") + floatHeader + QStringLiteral("; fvar(0):= 11\n\n"),
              log({first.get(), second.get()}));
}

TEST(VarLog, OptionsChooseTheLists)
{
    const auto doc = stateDocument(QStringLiteral("[Statedef 9]\n[State 9, a]\ntype = VarSet\ntrigger1 = 1\nvar(3) = 1\n"));
    VarDlgInfo none;
    none.integers = false;
    none.floats = false;
    // With both lists off not even the headers are written.
    EXPECT_EQ(QString(), log({doc.get()}, none));
    VarDlgInfo all;
    all.onlyUsed = false;
    all.floats = false;
    const QString text = log({doc.get()}, all);
    // Sixty variable lines, plus the header line, the blank line below it and the one that ends
    // the list.
    EXPECT_EQ(60 + 3, text.count(QLatin1Char('\n')));
    // An unused variable keeps its line, with nothing behind the assignment sign.
    EXPECT_TRUE(text.contains(QStringLiteral("; var(3):= 9\n; var(4):= \n")));
    EXPECT_EQ(integerHeader + QStringLiteral("\n") + floatHeader + QStringLiteral("\n"), log({}));
}

TEST(VarLog, UseRowsLeadToTheirDefinition)
{
    const auto doc = stateDocument(QStringLiteral("[Statedef 9]\n[State 9, a]\ntype = VarSet\ntrigger1 = 1\nvar(3) = 1\n"
                                                  "[Statedef 12]\n[State 12, a]\ntype = VarSet\ntrigger1 = 1\nfvar(2) = 1\n"));
    MVarCodeDocModel* model = doc->variableModel();
    // Read from the inside out: the kind, then variable 3, then the first definition that writes
    // it.
    const QModelIndex integerUse = model->index(0, 0, model->index(3, 0, model->index(0, 0)));
    const QModelIndex floatUse = model->index(0, 0, model->index(2, 0, model->index(1, 0)));
    ASSERT_TRUE(integerUse.isValid());
    ASSERT_TRUE(floatUse.isValid());
    EXPECT_EQ(0, MVarLog::useLine(*doc, integerUse.internalId()));
    EXPECT_EQ(5, MVarLog::useLine(*doc, floatUse.internalId()));
    // A variable's own row is not a use and leads to no line.
    EXPECT_EQ(-1, MVarLog::useLine(*doc, model->index(3, 0, model->index(0, 0)).internalId()));
    // The altered id matches no use, and the answer is again -1.
    EXPECT_EQ(-1, MVarLog::useLine(*doc, integerUse.internalId() + (1 << 10)));
}

TEST(VarDlg, DefaultsAndChoices)
{
    VarDlg dialog(nullptr);
    EXPECT_EQ(QStringLiteral("Options"), dialog.windowTitle());
    const VarDlgInfo defaults = dialog.getInfo();
    EXPECT_EQ(0, defaults.format);
    EXPECT_TRUE(defaults.onlyUsed && defaults.commaSeparated && defaults.integers && defaults.floats);
    // The format is one less than the number in the button's name: radioButton_3 gives 2 and
    // radioButton_2 gives 1.
    dialog.findChild<QRadioButton*>(QStringLiteral("radioButton_3"))->setChecked(true);
    // Together with the next line this turns off commaSeparated and integers, while floats keeps
    // its default.
    dialog.findChild<QCheckBox*>(QStringLiteral("checkBox_4"))->setChecked(true);
    dialog.findChild<QCheckBox*>(QStringLiteral("checkBox"))->setChecked(false);
    const VarDlgInfo chosen = dialog.getInfo();
    EXPECT_EQ(2, chosen.format);
    EXPECT_FALSE(chosen.commaSeparated);
    EXPECT_FALSE(chosen.integers);
    EXPECT_TRUE(chosen.floats);
    // Radio buttons of one group exclude each other, so this choice replaces the earlier one.
    dialog.findChild<QRadioButton*>(QStringLiteral("radioButton_2"))->setChecked(true);
    EXPECT_EQ(1, dialog.getInfo().format);
}

} // namespace
