/*
 * Fills a dialog with the languages and themes found in the resource folder and turns the user's
 * picks into configuration values. The constructor lists the languages and enables themes by the
 * preset files that exist; OK then maps the checked button to a row of options and writes that row
 * into the shared ConfigManager values. Importing copies files into the settings folder and checks
 * a matching theme but leaves the dialog open, so OK still has to store the choice. Buttons and
 * option rows are tied only by their order.
 */
#include "welcomedialog.h"
#include "ui_welcomedialog.h"

#include "managers/configmanager.h"
#include "managers/languagemanager.h"
#include "shell/names.h"

#include "kv/core/interface.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QXmlStreamReader>

namespace {

// The options a theme button stands for; an empty name lets the preset choose.
struct Theme
{
    const char* preset;
    const char* iconset;
    const char* stylesheet;
    const char* colorset;
};

// In the order of WelcomeDialog::themeButtons(); the last row also serves no choice.
const Theme themes[] = {
    {"Neo", "Flat-Dark", "", ""}, {"Neo", "Flat-Light", "Light", "Light"}, {"Neo", "", "", ""},
    {"Neo", "", "Light", "Light"}, {"Pinnacle", "", "", ""},           {"Trellis", "", "", ""},
};

QString resourceFolder()
{
    return KV::Interface::instance() ? KV::Interface::instance()->resourcePath() : QString();
}

// The display name a language folder's "info.xml" gives; false when the file is missing or
// not well-formed.
bool readLanguageName(const QString& infoPath, QString* name)
{
    QFile file(infoPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QXmlStreamReader reader(&file);
    bool inLanguage = false;
    // The whole file is read even once the name is known, because an error further on still makes
    // the result false. The first non-empty name after a "language" start tag wins, so the caller
    // has to pass in an empty string.
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (reader.name() == QLatin1String("language"))
            inLanguage = true;
        else if (inLanguage && reader.name() == QLatin1String("name") && name->isEmpty())
            *name = reader.attributes().value(QLatin1String("value")).toString();
    }
    return !reader.hasError();
}

// Puts `source` in place of `target`; a missing source leaves the target alone.
void replaceFile(const QString& source, const QString& target)
{
    if (!QFile::exists(source))
        return;
    // QFile::copy() refuses to overwrite an existing file, so the old target has to go first.
    QFile::remove(target);
    QFile::copy(source, target);
}

} // namespace

WelcomeDialog::WelcomeDialog(QWidget* parent) : QDialog(parent), m_ui(new Ui_WelcomeDialog)
{
    // This has to come first: it creates the widgets the two fillers use and connects the on_
    // slots by name, so the language slot already runs while the list is being filled.
    m_ui->setupUi(this);
    adjustSize();
    addLanguages();
    checkAvailableThemes();
}

WelcomeDialog::~WelcomeDialog()
{
    delete m_ui;
}

QList<QToolButton*> WelcomeDialog::themeButtons() const
{
    return {m_ui->flat_dark, m_ui->flat_light, m_ui->dark, m_ui->light, m_ui->pinnacle, m_ui->trellis};
}

void WelcomeDialog::addLanguages()
{
    const QDir folder(resourceFolder() + QStringLiteral("/languages"));
    int english = 0;
    for (const QString& id : folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        QString name;
        if (!readLanguageName(folder.filePath(id) + QStringLiteral("/info.xml"), &name))
            continue;
        // The box's count is the index the next item gets; a folder's position would be wrong once
        // a folder before it is skipped. With "de-de" unreadable and "en-us" next, the index is 0.
        // Without "en-us" it also stays 0, the first language listed.
        if (id == QLatin1String("en-us"))
            english = m_ui->language->count();
        m_ui->language->addItem(name, id);
    }
    m_ui->language->setCurrentIndex(english);
}

void WelcomeDialog::checkAvailableThemes()
{
    const QString presets = resourceFolder() + QStringLiteral("/presets/");
    const bool neo = QFile::exists(presets + QStringLiteral("Neo.lua"));
    m_ui->dark->setEnabled(neo);
    m_ui->light->setEnabled(neo);
    m_ui->pinnacle->setEnabled(QFile::exists(presets + QStringLiteral("Pinnacle.lua")));
    m_ui->trellis->setEnabled(QFile::exists(presets + QStringLiteral("Trellis.lua")));
    // Light needs no test of its own, as it depends on the same file as dark. Trellis is the last
    // resort and is checked even when its button is disabled.
    QToolButton* first = m_ui->trellis;
    if (m_ui->dark->isEnabled())
        first = m_ui->dark;
    else if (m_ui->pinnacle->isEnabled())
        first = m_ui->pinnacle;
    first->setChecked(true);
}

void WelcomeDialog::on_language_currentIndexChanged(int index)
{
    // The language has to be active before retranslateUi() looks the texts up again.
    KVS::LanguageManager::instance()->setActive(m_ui->language->itemData(index).toString());
    m_ui->retranslateUi(this);
}

void WelcomeDialog::on_okBut_clicked()
{
    const QList<QToolButton*> buttons = themeButtons();
    // The last row is the default and is not tested, so a dialog with no button checked ends there
    // too. With pinnacle checked the loop stops at 4, and themes[4] supplies "Pinnacle" with three
    // empty names.
    int row = buttons.size() - 1;
    for (int i = 0; i < row; ++i) {
        if (buttons.at(i)->isChecked()) {
            row = i;
            break;
        }
    }
    const Theme& theme = themes[row];
    QMap<QString, QVariant>& values = KVS::ConfigManager::instance()->values;
    // Empty names are written as well, so they replace values set earlier, such as those an import
    // loaded.
    values[QLatin1String(KVS::Names::preset)] = QString::fromLatin1(theme.preset);
    values[QLatin1String(KVS::Names::iconset)] = QString::fromLatin1(theme.iconset);
    values[QLatin1String(KVS::Names::stylesheet)] = QString::fromLatin1(theme.stylesheet);
    values[QLatin1String(KVS::Names::colorset)] = QString::fromLatin1(theme.colorset);
    values[QLatin1String(KVS::Names::language)] = m_ui->language->currentData().toString();
    values[QLatin1String(KVS::Names::initialized)] = true;
    accept();
}

void WelcomeDialog::on_importBut_clicked()
{
    QDir().mkpath(KVS::ConfigManager::path());
    const QString folder = QFileDialog::getExistingDirectory(this, tr("Korvane Installation"), QString(),
                                                             QFileDialog::ShowDirsOnly);
    // A cancelled picker returns an empty string and gets the same message as a folder without
    // "config.xml".
    if (folder.isEmpty() || !importFrom(folder)) {
        QMessageBox::information(this, tr("Import configuration"),
                                 tr("Can't detect the installation in this directory!"), QMessageBox::Ok);
        return;
    }
    QMessageBox::information(this, tr("Import configuration"), tr("Configuration successfully imported!"),
                             QMessageBox::Ok);
}

bool WelcomeDialog::importFrom(const QString& folder)
{
    const QString oldConfig = folder + QStringLiteral("/config.xml");
    if (!QFile::exists(oldConfig))
        return false;
    const QString settings = KVS::ConfigManager::path();
    QDir().mkpath(settings);
    KVS::ConfigManager* store = KVS::ConfigManager::instance();
    if (m_ui->configs->isChecked()) {
        const QDir engines(resourceFolder() + QStringLiteral("/engines"));
        // The engines come from the current resource folder, so one that only the old installation
        // has is not copied. The nested files get flat names: "engines/abc/config.xml" becomes
        // "abc_config.xml".
        for (const QString& engine : engines.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
            replaceFile(folder + QStringLiteral("/engines/") + engine + QStringLiteral("/config.xml"),
                        settings + QLatin1Char('/') + engine + QStringLiteral("_config.xml"));
        replaceFile(oldConfig, settings + QStringLiteral("/config.xml"));
        // Loaded at once, because the theme lookup below reads these values.
        store->load(settings + QStringLiteral("/config.xml"));
    }
    if (m_ui->history->isChecked())
        replaceFile(folder + QStringLiteral("/history.xml"), settings + QStringLiteral("/history.xml"));
    if (m_ui->shortcuts->isChecked())
        replaceFile(folder + QStringLiteral("/shortcuts.xml"), settings + QStringLiteral("/shortcuts.xml"));

    // With the configs box unchecked, the values already in the store decide the theme. An unknown
    // or missing preset ends at trellis.
    const QString preset = store->values.value(QLatin1String(KVS::Names::preset)).toString();
    const QString stylesheet = store->values.value(QLatin1String(KVS::Names::stylesheet)).toString();
    QToolButton* theme = m_ui->trellis;
    if (preset == QLatin1String("Neo"))
        theme = stylesheet == QLatin1String("Light") ? m_ui->light : m_ui->dark;
    else if (preset == QLatin1String("Pinnacle"))
        theme = m_ui->pinnacle;
    theme->setChecked(true);
    return true;
}
