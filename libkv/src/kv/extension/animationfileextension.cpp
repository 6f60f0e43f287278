/*
 * Picks animation formats for an engine from the extension lists kept by ExtensionManager. Both
 * lookups walk the list of one type in registration order and skip formats that serves() turns
 * down.
 */
#include "animationfileextension.h"

#include "kv/extension/extensionmanager.h"

#include <QFileInfo>

namespace KV {

bool AnimationFileExtension::serves(const QString& engine) const
{
    const char* only = engineName();
    return !only || QString::fromUtf8(only) == engine;
}

// The type must be one of the animation types, because the cast below is unchecked.
QString AnimationFileExtension::filter(Type type, const QString& engine)
{
    QString filter;
    for (Extension* extension : ExtensionManager::list(type)) {
        const auto* format = static_cast<const AnimationFileExtension*>(extension);
        if (!format->serves(engine))
            continue;
        if (!filter.isEmpty())
            filter += QLatin1String(";;");
        filter += QString::fromUtf8(format->extensionName()) + QLatin1String(" (*.")
                  + QString::fromUtf8(format->extension()).toLower() + QLatin1Char(')');
    }
    return filter;
}

AnimationFileExtension* AnimationFileExtension::forFile(Type type, const QString& fileName, const QString& engine)
{
    // Only the file's suffix is upper-cased, so extension() must return capitals: "walk.Gif" gives
    // "GIF", which never equals "gif".
    const QString suffix = QFileInfo(fileName).suffix().toUpper();
    for (Extension* extension : ExtensionManager::list(type)) {
        auto* format = static_cast<AnimationFileExtension*>(extension);
        if (QString::fromUtf8(format->extension()) == suffix && format->serves(engine))
            return format;
    }
    return nullptr;
}

} // namespace KV
