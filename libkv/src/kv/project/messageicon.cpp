/*
 * Maps a message type to a pair of names, one for the interface's icon set and one for the image
 * resource, and loads just the one that applies.
 */
#include "messageicon.h"

#include "kv/core/interface.h"

#include <QIcon>

namespace KV {

QIcon messageIcon(Message::Type type)
{
    struct Names {
        const char* iconSet;
        const char* image;
    };
    // Error and All share the last case.
    const Names names = type == Message::Warning       ? Names{"warning", "warn.png"}
                        : type == Message::Information ? Names{"information", "info.png"}
                                                       : Names{"error", "error.png"};
    if (const Interface* ui = Interface::instance())
        return ui->icon(QString::fromLatin1(names.iconSet));
    return QIcon(QStringLiteral(":/kvl_icons/icons/") + QLatin1String(names.image));
}

} // namespace KV
