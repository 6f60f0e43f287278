/*
 * Drives the calculator as a user would, by clicking buttons found through their object names or
 * by sending key events, and compares the text of its display line. Each test gets a fresh
 * calculator, while the rows of a table share one and clear it first. The tables fix how operators
 * chain, how numbers are rounded and printed, and what division by zero gives.
 */
#include "dialogs/calculator.h"

#include "support/messageboxcloser.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

class CalculatorTest : public ::testing::Test
{
protected:
    // Clicks the buttons named by `names`, separated by blanks; returns the display.
    QString press(const QString& names)
    {
        for (const QString& name : names.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            auto* button = calculator.findChild<QPushButton*>(name);
            // A wrong name fails the test but does not end it; the remaining buttons are still
            // clicked.
            EXPECT_TRUE(button) << name.toStdString();
            if (button)
                button->click();
        }
        return display();
    }

    QString display() { return calculator.findChild<QLineEdit*>(QStringLiteral("line"))->text(); }

    // sendEvent() delivers at once and straight to the calculator, so it needs neither focus nor a
    // visible window. A press is sent without its release.
    void key(int code, const QString& text = QString(), Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent event(QEvent::KeyPress, code, modifiers, text);
        QApplication::sendEvent(&calculator, &event);
    }

    Calculator calculator{nullptr};
};

// Repeated "equal" applies the last step again: 2 + 3 gives 5, then 8, then 11. A second operator
// drops the pending one: 5 + 3 * 2 gives 6, which is 3 * 2.
TEST_F(CalculatorTest, Sequences)
{
    // Integer operations round first: 7.6 mod 2 is 8 mod 2, so 0, and 4.5 factorial is 5
    // factorial, so 120. Results print with six significant digits, as in 1.41421 and 6.22702e+09.
    const struct
    {
        const char* buttons;
        // After 9 + 16 = 25, "sqrt" shows 4, the root of the operand 16; the sum is kept, so
        // adding 1 then gives 26.
        const char* display;
    } cases[] = {
        {"two add tree equal", "5"},
        {"two add tree equal equal equal", "11"},
        {"five add tree mul two equal", "6"},
        {"equal", "0"},
        {"seven mod two equal", "1"},
        {"seven dot six mod two equal", "0"},
        {"seven sign mod two equal", "-1"},
        {"six band tree equal", "2"},
        {"six bor tree equal", "7"},
        {"six bxor tree equal", "5"},
        {"five bnot", "-6"},
        {"five fact", "120"},
        {"zero fact", "1"},
        {"four dot five fact", "120"},
        {"two sqrt", "1.41421"},
        {"one div tree equal", "0.333333"},
        {"one zero zero zero zero zero zero mul one zero equal", "1e+07"},
        {"zero zero", "0"},
        {"one dot dot five", "1.5"},
        {"five sign", "-5"},
        {"nine add one six equal sqrt", "4"},
        {"nine add one six equal sqrt add one equal", "26"},
        {"pi", "3.14159"},
        {"two exp one zero equal", "1024"},
        {"two add tree equal four", "4"},
        {"one two back", "1"},
        {"five back", ""},
        {"five back equal", "0"},
        {"one tree fact", "6.22702e+09"},
    };
    for (const auto& row : cases) {
        // Drops the number and operator the row before left behind, which would otherwise enter
        // this row's result.
        calculator.on_clear_clicked();
        EXPECT_EQ(press(QLatin1String(row.buttons)), QLatin1String(row.display)) << row.buttons;
    }
}

TEST_F(CalculatorTest, DivisionByZeroWarnsAndGivesZero)
{
    const struct
    {
        const char* buttons;
        const char* display;
    } cases[] = {
        {"one div zero equal", "0"},
        {"seven mod zero equal", "0"},
        {"zero onex", "0"},
    };
    for (const auto& row : cases) {
        calculator.on_clear_clicked();
        // Has to exist before the clicks, since the warning blocks until it is closed. A new one
        // for each row starts the count of titles at zero.
        MessageBoxCloser closer;
        EXPECT_EQ(press(QLatin1String(row.buttons)), QLatin1String(row.display)) << row.buttons;
        EXPECT_EQ(closer.titles.size(), 1) << row.buttons;
    }
}

TEST_F(CalculatorTest, HugeOperandsStayDefined)
{
    // The product, 10^12, exceeds a 32-bit int. It is even, so an exact AND with 1 would give 0;
    // the expected 1 shows that the operand is first brought to an odd integer.
    EXPECT_EQ(press(QStringLiteral("one zero zero zero zero zero zero mul one zero zero zero zero zero zero equal "
                                   "band one equal")),
              QStringLiteral("1"));
    calculator.on_clear_clicked();
    // "sign" makes the divisor -1, and every integer leaves 0 when divided by it.
    EXPECT_EQ(press(QStringLiteral("one zero zero zero zero zero zero mul one zero zero zero zero zero zero equal "
                                   "mod one sign equal")),
              QStringLiteral("0"));
}

TEST_F(CalculatorTest, Keys)
{
    key(Qt::Key_1, QStringLiteral("1"));
    key(Qt::Key_Plus, QStringLiteral("+"));
    key(Qt::Key_2, QStringLiteral("2"));
    key(Qt::Key_Comma, QStringLiteral(","));
    key(Qt::Key_5, QStringLiteral("5"));
    // Comma and period both enter the decimal point; this second one is ignored, so the operand
    // stays 2.5.
    key(Qt::Key_Period, QStringLiteral("."));
    // Return without text leaves the entry as it is; the keypad's Enter below works out 1 + 2.5.
    key(Qt::Key_Return);
    EXPECT_EQ(display(), QStringLiteral("2.5"));
    key(Qt::Key_Enter, QString(), Qt::KeypadModifier);
    EXPECT_EQ(display(), QStringLiteral("3.5"));
    // Shown first, because a window never shown could not tell whether Escape had closed it.
    calculator.show();
    key(Qt::Key_Escape);
    EXPECT_TRUE(calculator.isVisible());
    key(Qt::Key_Delete);
    EXPECT_EQ(display(), QStringLiteral("0"));
    // The event carries the text "8", yet with Ctrl held it must not enter a digit.
    key(Qt::Key_8, QStringLiteral("8"), Qt::ControlModifier);
    EXPECT_EQ(display(), QStringLiteral("0"));

    QApplication::clipboard()->setText(QStringLiteral("42"));
    key(Qt::Key_V, QStringLiteral("v"), Qt::ControlModifier);
    EXPECT_EQ(display(), QStringLiteral("42"));
    // The pasted text counts as an entered number, so it serves as the left operand.
    EXPECT_EQ(press(QStringLiteral("add one equal")), QStringLiteral("43"));
}

} // namespace
