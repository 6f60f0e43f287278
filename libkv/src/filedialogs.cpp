#include "filedialogs.h"

#include "interface.h"

#include <QFileDialog>
#include <QVariant>

namespace KV {

namespace {

// An absent option counts as false.
bool isOptionSet(const char* key)
{
    const Interface* interface = Interface::instance();
    return interface && interface->option(QString::fromLatin1(key), QVariant()).toBool();
}

} // namespace

QString getOpenFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter)
{
    const QFileDialog::Options options =
        isOptionSet("use_native_open") ? QFileDialog::Options() : QFileDialog::DontUseNativeDialog;
    return QFileDialog::getOpenFileName(parent, caption, dir, filter, nullptr, options);
}

QString getSaveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter)
{
    return QFileDialog::getSaveFileName(parent, caption, dir, filter);
}

} // namespace KV
