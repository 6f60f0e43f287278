/*
 * Wraps Qt's static file dialogs and applies the program's options to them. The two open functions
 * ask openOptions() whether to use the native dialog, and the one for several files may also sort
 * its result by number. Saving and choosing a folder pass straight through to Qt.
 */
#include "filedialogs.h"

#include "interface.h"

#include <QFileDialog>
#include <QRegularExpression>

#include <algorithm>

namespace KV {

namespace {

// Without an interface, or with an option that was never set, the answer is false: the dialog is
// then Qt's own and the names stay unsorted.
bool isOptionOn(const char* key)
{
    const Interface* interface = Interface::instance();
    return interface && interface->option(QString::fromLatin1(key), QVariant()).toBool();
}

QFileDialog::Options openOptions()
{
    return isOptionOn("use_native_open") ? QFileDialog::Options() : QFileDialog::DontUseNativeDialog;
}

// Whether the decimal digits `a` stand for a smaller number than those of `b`, at any length.
bool numberLess(QStringRef a, QStringRef b)
{
    auto withoutLeadingZeros = [](QStringRef digits) {
        int start = 0;
        // The loop stops before the last digit, so "000" becomes "0" and not an empty text.
        while (start < digits.size() - 1 && digits.at(start) == QLatin1Char('0'))
            ++start;
        return digits.mid(start);
    };
    a = withoutLeadingZeros(a);
    b = withoutLeadingZeros(b);
    // Without leading zeros the longer number is the larger one, and equal lengths compare as
    // text: "9" comes before "10", and "19" before "20". No conversion means no overflow.
    if (a.size() != b.size())
        return a.size() < b.size();
    return a.compare(b) < 0;
}

} // namespace

bool naturalFileNameLess(const QString& a, const QString& b)
{
    // Both names must be non-digits, one number, a dot and an extension without spaces. "x9.png"
    // and "x10.png" share "x" and compare 9 with 10; "x2a.png" does not fit, so a pair with it
    // compares as plain text. A digit in the folder part of a path has the same effect.
    static const QRegularExpression numbered(
        QRegularExpression::anchoredPattern(QStringLiteral("([^\\d]*)(\\d+)\\.[\\S]+")));
    const QRegularExpressionMatch left = numbered.match(a);
    const QRegularExpressionMatch right = numbered.match(b);
    if (!left.hasMatch() || !right.hasMatch())
        return a < b;
    const QStringRef leftName = left.capturedRef(1);
    const QStringRef rightName = right.capturedRef(1);
    if (leftName != rightName)
        return leftName.compare(rightName) < 0;
    return numberLess(left.capturedRef(2), right.capturedRef(2));
}

void sortFileNames(QStringList& paths)
{
    // A mix of numbered and other names does not make a strict order (x9.png < x10.png <
    // x2a.png < x9.png); a merge sort stays within the list whatever the comparisons say.
    std::stable_sort(paths.begin(), paths.end(), naturalFileNameLess);
}

QString getOpenFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter)
{
    return QFileDialog::getOpenFileName(parent, caption, dir, filter, nullptr, openOptions());
}

QStringList getOpenFileNames(QWidget* parent, const QString& caption, const QString& dir,
                             const QString& filter)
{
    QStringList paths = QFileDialog::getOpenFileNames(parent, caption, dir, filter, nullptr, openOptions());
    if (isOptionOn("sort_file_names"))
        sortFileNames(paths);
    return paths;
}

QString getSaveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter)
{
    return QFileDialog::getSaveFileName(parent, caption, dir, filter);
}

QString getExistingDirectory(QWidget* parent, const QString& caption, const QString& dir)
{
    return QFileDialog::getExistingDirectory(parent, caption, dir);
}

} // namespace KV
