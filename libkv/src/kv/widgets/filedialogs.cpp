#include "filedialogs.h"

#include "kv/core/interface.h"
#include "kv/core/names.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QRegularExpression>
#include <QTreeView>

#include <algorithm>
#include <vector>

namespace KV {

namespace {

bool isOptionOn(const char* key)
{
    const Interface* interface = Interface::instance();
    return interface && interface->option(QString::fromLatin1(key), QVariant()).toBool();
}

QFileDialog::Options openOptions()
{
    return isOptionOn(KV::Names::useNativeOpen) ? QFileDialog::Options() : QFileDialog::DontUseNativeDialog;
}

// A path split once for sorting: a name, a number and an extension, or not numbered.
struct SortKey
{
    explicit SortKey(const QString& path)
        : path(path)
    {
        static const QRegularExpression numbered(
            QRegularExpression::anchoredPattern(QStringLiteral("([^\\d]*)(\\d+)\\.[\\S]+")));
        const QRegularExpressionMatch match = numbered.match(path);
        isNumbered = match.hasMatch();
        if (!isNumbered)
            return;
        name = match.captured(1);
        digits = match.captured(2);
        int start = 0;
        while (start < digits.size() - 1 && digits.at(start) == QLatin1Char('0'))
            ++start;
        digits = digits.mid(start);
    }

    bool operator<(const SortKey& other) const
    {
        if (!isNumbered || !other.isNumbered)
            return path < other.path;
        if (name != other.name)
            return name < other.name;
        // The value of the number at any length: more digits is more.
        if (digits.size() != other.digits.size())
            return digits.size() < other.digits.size();
        return digits < other.digits;
    }

    QString path;
    bool isNumbered = false;
    QString name;
    QString digits;
};

// The toolkit's own dialog, large enough for its file list, whose name column takes the
// width the others leave: the sizes and dates are never cut off.
QStringList run(QFileDialog& dialog)
{
    if (auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        dialog.resize(dialog.size().expandedTo(QSize(760, 480)));
        QHeaderView* header = view->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(QHeaderView::ResizeToContents);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
    }
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
}

QStringList choose(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                   QFileDialog::FileMode mode, QFileDialog::AcceptMode accept, QFileDialog::Options options)
{
    QFileDialog dialog(parent, caption, dir, filter);
    dialog.setOptions(options);
    dialog.setFileMode(mode);
    dialog.setAcceptMode(accept);
    return run(dialog);
}

} // namespace

bool naturalFileNameLess(const QString& a, const QString& b)
{
    return SortKey(a) < SortKey(b);
}

void sortFileNames(QStringList& paths)
{
    std::vector<SortKey> keys(paths.cbegin(), paths.cend());
    // A mix of numbered and other names does not make a strict order (x9.png < x10.png <
    // x2a.png < x9.png); a merge sort stays within the list whatever the comparisons say.
    std::stable_sort(keys.begin(), keys.end());
    for (int i = 0; i < paths.size(); ++i)
        paths[i] = keys[size_t(i)].path;
}

QString getOpenFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter)
{
    return choose(parent, caption, dir, filter, QFileDialog::ExistingFile, QFileDialog::AcceptOpen, openOptions())
        .value(0);
}

QStringList getOpenFileNames(QWidget* parent, const QString& caption, const QString& dir,
                             const QString& filter)
{
    QStringList paths =
        choose(parent, caption, dir, filter, QFileDialog::ExistingFiles, QFileDialog::AcceptOpen, openOptions());
    if (isOptionOn(KV::Names::sortFileNames))
        sortFileNames(paths);
    return paths;
}

QString getSaveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter)
{
    return choose(parent, caption, dir, filter, QFileDialog::AnyFile, QFileDialog::AcceptSave, {}).value(0);
}

QString getExistingDirectory(QWidget* parent, const QString& caption, const QString& dir)
{
    return choose(parent, caption, dir, QString(), QFileDialog::Directory, QFileDialog::AcceptOpen,
                  QFileDialog::ShowDirsOnly)
        .value(0);
}

} // namespace KV
