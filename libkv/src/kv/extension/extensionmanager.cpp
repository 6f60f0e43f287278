/*
 * Loads the extension libraries of a folder and files what they register into lists indexed by
 * type number. The constructor calls each library's entry point, add() files an extension while
 * dropping repeats, and list() hands the lists to the rest of the program. Lists and library
 * objects live in function-local statics rather than in the manager, so add() and list() work
 * without an instance. On destruction the extensions are released before the library objects go.
 */
#include "extensionmanager.h"
#include "kv/extension/ioextension.h"

#include <QDir>
#include <QLibrary>
#include <QLoggingCategory>

#include <array>
#include <memory>
#include <vector>

Q_LOGGING_CATEGORY(lcExtensions, "kv.extensions")

namespace KV {

namespace {

const QString fileNameSuffix;
const QString libraryExtension = QStringLiteral("so");

typedef void (*RegisterExtension)(ExtensionManager* manager);

// Callers check the range first, since operator[] of std::array does not.
std::array<QList<Extension*>, Extension::TypeCount>& extensionLists()
{
    static std::array<QList<Extension*>, Extension::TypeCount> lists;
    return lists;
}

// The loaded libraries in load order. Deleting a QLibrary leaves its code mapped.
std::vector<std::unique_ptr<QLibrary>>& libraries()
{
    static std::vector<std::unique_ptr<QLibrary>> loaded;
    return loaded;
}

// The key that decides whether two extensions of one type are the same one.
const char* keyOf(const Extension* extension)
{
    // Type 16 extensions share their suffix; their display name tells them apart.
    if (extension->type() == 16)
        return static_cast<const IOExtension*>(extension)->extensionName();
    return extension->extension();
}

} // namespace

ExtensionManager::ExtensionManager(const QString& folder)
{
    const QString pattern = QStringLiteral("*%1.%2").arg(fileNameSuffix, libraryExtension);
    const QDir dir(folder);
    const QStringList files =
        dir.entryList({pattern}, QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& file : files) {
        auto library = std::make_unique<QLibrary>(folder + QLatin1Char('/') + file);
        auto entry = reinterpret_cast<RegisterExtension>(library->resolve("registerExtension"));
        if (!entry) {
            qCDebug(lcExtensions).noquote() << "left aside:"
                << (library->isLoaded() ? file + QStringLiteral(" has no registerExtension")
                                        : library->errorString());
            continue;
        }
        entry(this);
        libraries().push_back(std::move(library));
    }
}

ExtensionManager::~ExtensionManager()
{
    for (QList<Extension*>& extensions : extensionLists()) {
        // Emptied before the releases so that nothing finds a released extension.
        const QList<Extension*> released = std::exchange(extensions, {});
        // Within a type the last registered goes first; the types themselves go in ascending
        // order.
        for (auto it = released.crbegin(); it != released.crend(); ++it)
            (*it)->release();
    }
    std::vector<std::unique_ptr<QLibrary>>& loaded = libraries();
    while (!loaded.empty())
        loaded.pop_back();
}

void ExtensionManager::add(Extension* extension)
{
    const int type = extension->type();
    // Types 0 to 16 pass, even those without an enumerator such as 7; -1 and 17 are dropped.
    if (type < 0 || type >= Extension::TypeCount)
        return;
    QList<Extension*>& extensions = extensionLists()[type];
    const char* key = keyOf(extension);
    for (const Extension* listed : extensions) {
        // Compares addresses, not text: two separate arrays that both hold "PNG" are different
        // keys.
        if (keyOf(listed) == key)
            return;
    }
    extensions.append(extension);
}

QList<Extension*>& ExtensionManager::list(Extension::Type type)
{
    static QList<Extension*> none;
    if (type < 0 || type >= Extension::TypeCount) {
        // Callers get a modifiable reference, so whatever an earlier one appended is wiped here.
        none.clear();
        return none;
    }
    return extensionLists()[type];
}

} // namespace KV
