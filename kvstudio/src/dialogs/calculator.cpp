/*
 * Keeps a calculation as text: the typed entry, a left operand with its operator, and a result,
 * where a non-empty result means that one is on show. Digit and operator buttons share slots that
 * read the label of the sending button, so the labels in the form select the work. An operator
 * button stores the left operand, "=" computes through binary(), and one-operand buttons go
 * through unary() at once. Key presses become button clicks and so take the same path as the
 * mouse.
 */
#include "calculator.h"

#include "ui_calculator.h"

#include "shell/names.h"

#include "kv/core/interface.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMessageBox>

#include <climits>
#include <cmath>

namespace {

// Six significant digits, with an exponent for large values: 1234567 becomes "1.23457e+06". A
// chained calculation reads this text back and goes on from the rounded value.
QString number(double value)
{
    return QString::number(value, 'g', 6);
}

// The nearest 32-bit integer, halves away from zero; values beyond the range are clamped
// and a value that is not a number counts as 0, so no conversion is undefined.
qint32 toInt32(double value)
{
    if (std::isnan(value))
        return 0;
    // -2.5 gives -3, and 3e9 ends as 2147483647 in the test below.
    const double rounded = std::round(value);
    if (rounded >= double(INT_MAX))
        return INT_MAX;
    if (rounded <= double(INT_MIN))
        return INT_MIN;
    return qint32(rounded);
}

// The factorial as an integer while it fits 32 bits (up to 12!), beyond that as a
// floating-point number.
QString factorial(double x)
{
    const qint32 n = toInt32(x);
    // 12! is 479001600 and fits; 13! is 6227020800 and does not, so it is returned as
    // "6.22702e+09". Zero, one and negative numbers skip the loop and give 1.
    if (n <= 12) {
        qint32 product = 1;
        for (qint32 i = 2; i <= n; ++i)
            product *= i;
        return QString::number(product);
    }
    double product = 1.0;
    // The finite test ends the loop once the product overflows, at 171!, instead of counting on
    // towards an n of up to 2147483647.
    for (qint32 i = 2; i <= n && std::isfinite(product); ++i)
        product *= i;
    return number(product);
}

} // namespace

Calculator::Calculator(QWidget* parent) : QDialog(parent), m_ui(new Ui_Calculator)
{
    m_ui->setupUi(this);
    // These buttons share slots and are connected here; the on_..._clicked slots are connected by
    // name in setupUi().
    for (QPushButton* digit : {m_ui->zero, m_ui->one, m_ui->two, m_ui->tree, m_ui->four, m_ui->five, m_ui->six,
                               m_ui->seven, m_ui->eight, m_ui->nine})
        connect(digit, &QPushButton::clicked, this, &Calculator::num_clicked);
    for (QPushButton* operation : {m_ui->div, m_ui->mul, m_ui->sub, m_ui->add, m_ui->mod, m_ui->exp, m_ui->band,
                                   m_ui->bor, m_ui->bxor})
        connect(operation, &QPushButton::clicked, this, &Calculator::twoop_clicked);
    for (QPushButton* operation : {m_ui->sign, m_ui->onex, m_ui->sqrt, m_ui->fact, m_ui->sin, m_ui->cos, m_ui->tan,
                                   m_ui->bnot})
        connect(operation, &QPushButton::clicked, this, &Calculator::unary_clicked);
    on_clear_clicked();
}

Calculator::~Calculator()
{
    delete m_ui;
}

void Calculator::retranslate()
{
    m_ui->retranslateUi(this);
}

void Calculator::showDlg()
{
    show();
    activateWindow();
    raise();
}

void Calculator::showEvent(QShowEvent* event)
{
    if (const KV::Interface* interface = KV::Interface::instance())
        setWindowIcon(interface->icon(QLatin1String(KVS::Names::viewCalculator)));
    QDialog::showEvent(event);
}

QString Calculator::senderText() const
{
    // Needs a slot that was called by a button's signal; on a direct call sender() is null and the
    // text is empty.
    const auto* button = qobject_cast<const QPushButton*>(sender());
    return button ? button->text() : QString();
}

void Calculator::showEntry()
{
    m_ui->line->setText(m_entry);
}

void Calculator::startEntry()
{
    if (resultShown())
        on_clear_clicked();
}

void Calculator::on_clear_clicked()
{
    m_operator.clear();
    m_entry = QStringLiteral("0");
    m_result = QString();
    showEntry();
}

void Calculator::num_clicked()
{
    startEntry();
    const QString digit = senderText();
    // A lone "0" is replaced, so 0 and then 7 reads "7" and not "07".
    if (m_entry == QLatin1String("0"))
        m_entry = digit;
    else
        m_entry += digit;
    showEntry();
}

void Calculator::on_dot_clicked()
{
    startEntry();
    if (!m_entry.contains(QLatin1Char('.')))
        m_entry += QLatin1Char('.');
    showEntry();
}

void Calculator::on_pi_clicked()
{
    startEntry();
    m_entry = number(M_PI);
    showEntry();
}

void Calculator::on_back_clicked()
{
    if (resultShown()) {
        on_clear_clicked();
        return;
    }
    m_entry.chop(1);
    showEntry();
}

void Calculator::twoop_clicked()
{
    // A shown result becomes the left operand, so 5 + 3 = followed by * 2 = gives 16.
    if (resultShown())
        m_entry = m_result;
    m_left = m_entry.toDouble();
    const QString text = senderText();
    // A button label needs "&&" to show one ampersand, as a single one marks a shortcut key;
    // binary() expects "&".
    m_operator = text == QLatin1String("&&") ? QStringLiteral("&") : text;
    m_entry = QStringLiteral("0");
    m_result = QString();
    showEntry();
}

double Calculator::binary(double left, double right)
{
    const QChar op = m_operator.isEmpty() ? QChar() : m_operator.at(0);
    // Tested ahead of the switch, which looks at the first character only and would take "**" for
    // a multiplication.
    if (m_operator == QLatin1String("**"))
        return std::pow(left, right);
    switch (op.unicode()) {
    case '+':
        return left + right;
    case '-':
        return left - right;
    case '*':
        return left * right;
    case '/':
        // Tested by hand, as floating-point division by zero gives infinity or NaN and no error.
        if (right == 0.0) {
            divByZero();
            return 0.0;
        }
        return left / right;
    case '%': {
        // Both operands are rounded first, so 7 % 2.5 is 7 % 3 = 1, and a divisor of 0.4 counts as
        // zero.
        const qint32 divisor = toInt32(right);
        if (divisor == 0) {
            divByZero();
            return 0.0;
        }
        // INT_MIN % -1 overflows; its remainder is 0 all the same.
        return divisor == -1 ? 0.0 : double(toInt32(left) % divisor);
    }
    case '&':
        return double(toInt32(left) & toInt32(right));
    case '|':
        return double(toInt32(left) | toInt32(right));
    case '^':
        return double(toInt32(left) ^ toInt32(right));
    default:
        return 0.0;
    }
}

void Calculator::on_equal_clicked()
{
    const QString display = m_ui->line->text();
    double right = display.toDouble();
    if (resultShown()) {
        // A repeated "=" applies the same operation to the previous result.
        right = m_entry.toDouble();
        // The entry still holds the last right operand: 5 + 3 = shows 8, and the next "=" computes
        // 8 + 3 = 11.
        m_left = display.toDouble();
    }
    m_result = number(binary(m_left, right));
    m_ui->line->setText(m_result);
}

QString Calculator::unary(const QString& operation, double x)
{
    if (operation == QStringLiteral("\u00b1"))
        return number(-m_ui->line->text().toDouble());
    if (operation == QLatin1String("1/x")) {
        if (x == 0.0) {
            divByZero();
            return m_entry;
        }
        return number(1.0 / x);
    }
    if (operation == QLatin1String("sqrt"))
        return number(std::sqrt(x));
    if (operation == QLatin1String("!n"))
        return factorial(x);
    if (operation == QLatin1String("sin"))
        return number(std::sin(x));
    if (operation == QLatin1String("cos"))
        return number(std::cos(x));
    if (operation == QLatin1String("tan"))
        return number(std::tan(x));
    if (operation == QLatin1String("~"))
        return QString::number(~toInt32(x));
    return m_entry;
}

void Calculator::unary_clicked()
{
    const QString before = m_entry;
    m_entry = unary(senderText(), m_entry.toDouble());
    if (resultShown())
        m_operator.clear();
    if (m_ui->line->text() == before)
        m_result = QString();
    showEntry();
}

void Calculator::divByZero()
{
    QMessageBox::critical(this, tr("Error"), tr("Division by zero."), QMessageBox::Ok);
}

QPushButton* Calculator::buttonForKey(int key) const
{
    switch (key) {
    case Qt::Key_0: return m_ui->zero;
    case Qt::Key_1: return m_ui->one;
    case Qt::Key_2: return m_ui->two;
    case Qt::Key_3: return m_ui->tree;
    case Qt::Key_4: return m_ui->four;
    case Qt::Key_5: return m_ui->five;
    case Qt::Key_6: return m_ui->six;
    case Qt::Key_7: return m_ui->seven;
    case Qt::Key_8: return m_ui->eight;
    case Qt::Key_9: return m_ui->nine;
    case Qt::Key_Plus: return m_ui->add;
    case Qt::Key_Minus: return m_ui->sub;
    case Qt::Key_Asterisk:
    case Qt::Key_multiply: return m_ui->mul;
    case Qt::Key_Slash:
    case Qt::Key_division: return m_ui->div;
    case Qt::Key_Comma: return m_ui->dot;
    case Qt::Key_Backspace: return m_ui->back;
    case Qt::Key_Delete: return m_ui->clear;
    case Qt::Key_Enter: return m_ui->equal;
    default: return nullptr;
    }
}

void Calculator::keyPressEvent(QKeyEvent* event)
{
    // Copy and paste are matched first, because the modifier test below would drop their Ctrl key.
    if (event->matches(QKeySequence::Copy)) {
        QApplication::clipboard()->setText(m_ui->line->selectedText());
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        on_clear_clicked();
        const QString pasted = QApplication::clipboard()->text();
        m_ui->line->setText(pasted);
        m_entry = QString::number(pasted.toInt());
        return;
    }
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    // Keypad keys carry KeypadModifier and have to pass.
    if (modifiers != Qt::NoModifier && modifiers != Qt::KeypadModifier)
        return;
    // click() emits the button's own signal, so senderText() finds its label. Keys without a
    // button are not handed on to QDialog.
    if (QPushButton* button = buttonForKey(event->key()))
        button->click();
}
