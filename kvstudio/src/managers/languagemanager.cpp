/*
 * Scans a folder of languages, keeps a record for those that describe themselves in an "info.xml",
 * and installs the translation files of the active one. update() drops records and translators,
 * reads the folder again and hands the active id to setActive(). That method checks the id against
 * the records, so they have to be read before a language can be chosen. langChanged() follows once
 * the new translators are in place.
 */
#include "languagemanager.h"

#include "managers/settingsxml.h"
#include "shell/application.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTranslator>
#include <QXmlStreamReader>

namespace KVS {

namespace {

QString s_path;

} // namespace

LanguageManager* LanguageManager::instance()
{
    static LanguageManager manager;
    return &manager;
}

LanguageManager::LanguageManager()
{
    // Set before update(), which builds its folder paths from it.
    s_path = Application::resourceFolder() + QStringLiteral("/languages/");
    update();
}

LanguageManager::~LanguageManager()
{
    clear();
}

void LanguageManager::readInfo(const QString& id)
{
    QFile file(s_path + id + QStringLiteral("/info.xml"));
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return;
    QXmlStreamReader reader(&file);
    reader.setNamespaceProcessing(false);
    LanguageInfo* language = nullptr;
    while (!reader.atEnd() && !reader.hasError()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        // Nothing counts until the language element opens. A file without one adds no language,
        // and further language elements add no second record.
        if (!language) {
            if (reader.name() == QLatin1String("language")) {
                language = new LanguageInfo{id, QString(), QString(), QString()};
                // Listed as soon as the element opens, so an error further down leaves the
                // language selectable with the fields read so far.
                m_languages << language;
            }
            continue;
        }
        const QString value = reader.attributes().value(QLatin1String("value")).toString();
        if (reader.name() == QLatin1String("name"))
            language->name = value;
        else if (reader.name() == QLatin1String("author"))
            language->author = value;
        else if (reader.name() == QLatin1String("contact"))
            language->contact = value;
    }
    if (reader.hasError())
        SettingsXml::showError(reader, nullptr);
}

void LanguageManager::update()
{
    const QStringList folders = QDir(s_path).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    // Deletes the records, so pointers taken from languages() do not survive a rescan. The
    // translators go too; if the active folder has vanished, the program is left without them.
    clear();
    for (const QString& folder : folders)
        readInfo(folder);
    setActive(m_active);
}

// The id comes by value because update() passes m_active itself, which the first statement
// empties; a reference would be empty by the time of the search.
void LanguageManager::setActive(QString id)
{
    m_active.clear();
    if (find(id) >= 0)
        m_active = id;
    if (m_active.isEmpty())
        return;
    clearTranslators();
    const QDir folder(s_path + m_active);
    const QStringList files = folder.entryList(QDir::Files | QDir::NoSymLinks | QDir::Readable, QDir::Name);
    // The files come sorted by name, and Qt asks the translator installed last first. Where "a.qm"
    // and "b.qm" both hold a text, the one from "b.qm" is used.
    for (const QString& name : files) {
        if (!name.endsWith(QLatin1String(".qm"), Qt::CaseInsensitive))
            continue;
        auto* translator = new QTranslator;
        if (translator->load(name, folder.absolutePath(), QStringLiteral(""), QStringLiteral("")))
            QCoreApplication::installTranslator(translator);
        // Kept even when loading failed, so that clearTranslators() deletes it later.
        m_translators << translator;
    }
    emit langChanged();
}

int LanguageManager::find(const QString& id) const
{
    for (int i = 0; i < m_languages.size(); ++i) {
        if (m_languages.at(i)->id == id)
            return i;
    }
    return -1;
}

QString LanguageManager::id(int index) const
{
    // Takes the -1 of a failed find() as well and gives an empty id for it.
    return index >= 0 && index < m_languages.size() ? m_languages.at(index)->id : QString();
}

void LanguageManager::clearTranslators()
{
    for (QTranslator* translator : qAsConst(m_translators)) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
    // Emptied at once, since the pointers are dangling after the loop and the next call would
    // delete them again.
    m_translators.clear();
}

void LanguageManager::clear()
{
    clearTranslators();
    qDeleteAll(m_languages);
    m_languages.clear();
}

} // namespace KVS
