#include "groupquestion.h"

#include <QCoreApplication>
#include <QInputDialog>

std::optional<int> askGroupOfFile(QWidget* parent, const QString& fileName)
{
    bool ok = false;
    const int group = QInputDialog::getInt(
        parent, QCoreApplication::translate("GroupQuestion", "Group"),
        QCoreApplication::translate("GroupQuestion",
                                    "Can't detect the group on filename: '%1'.\nChoose a group number to use:")
            .arg(fileName),
        7777, -2147483647, 2147483647, 1, &ok);
    return ok ? std::optional<int>(group) : std::nullopt;
}
