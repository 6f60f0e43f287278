/*
 * Moves settings between the shared configuration map and the widgets of the options dialog.
 * show() loads the widgets and runs the dialog modally; Apply writes them back and has the main
 * window apply them. Tables pair setting keys with widget names, and m_handlersEnabled keeps slots
 * quiet while code fills or sets lists. Engine programs, colours and restored defaults change in
 * their own objects at once, without waiting for Apply. The last part saves and loads
 * configuration, engines, shortcuts and optional history as one XML file.
 */
#include "eoptions.h"
#include "ui_eoptions.h"

#include "dialogs/enginedlg.h"
#include "managers/actionmanager.h"
#include "managers/colormanager.h"
#include "managers/configmanager.h"
#include "managers/stylesheetmanager.h"
#include "shell/eengine.h"
#include "managers/historymanager.h"
#include "shell/einterface.h"
#include "managers/iconmanager.h"
#include "managers/languagemanager.h"
#include "managers/presetmanager.h"
#include "managers/scripting/scriptmanager.h"
#include "shell/names.h"
#include "shell/translation.h"

#include "kv/core/names.h"
#include "kv/engineapi/engine.h"
#include "kv/core/interface.h"
#include "kv/widgets/filedialogs.h"
#include "kv/code/textcodecs.h"

#include <QColorDialog>
#include <QFile>
#include <QInputDialog>
#include <QPointer>
#include <QMessageBox>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <QStackedLayout>

#include <cmath>

// The colour set in force when settings were last loaded or applied; Close goes back to it. Empty
// after a single colour was edited. Being static, it is shared between instances of the dialog.
QString EOptions::lastColorset;

namespace {

// A reference to the live map and not a copy, so other readers see what put() writes at once.
QMap<QString, QVariant>& store()
{
    return KVS::ConfigManager::instance()->values;
}

// A missing key gives an invalid QVariant, which the callers' conversions turn into false, 0 or an
// empty string.
QVariant stored(const char* key)
{
    return store().value(QLatin1String(key));
}

void put(const char* key, const QVariant& value)
{
    store()[QLatin1String(key)] = value;
}

// The settings that map one-to-one onto a widget, by the widget's object name.
const struct
{
    // The struct serves the four tables that follow. loadWidgets() and storeWidgets() walk them,
    // so a further setting of these kinds needs just a row here.
    const char* key;
    // Has to match an object name in the form, on a widget of the table's class: child() returns
    // null otherwise, and its callers use the pointer directly.
    const char* widget;
} checkBoxes[] = {
    {KVS::Names::confirmClose, "confirmExit"}, {KVS::Names::confirmDelete, "confirmDelete"},
    {KVS::Names::canCloseEditor, "closeEditor"}, {KV::Names::enableFileWatcher, "fileW"},
    {KV::Names::useNativeOpen, "nativeDlg"}, {KV::Names::sortFileNames, "sortFiles"},
    {KVS::Names::backupOnload, "backupLoad"}, {KVS::Names::autoUpdate, "update"},
    {KVS::Names::autosaveAsync, "saveAsyncOnly"}, {"dpi_auto", "autoDPI"}, {"pal_fit_space", "palFitSpace"},
    {"contact_over_cross", "clnsAxis"}, {"sprite_over_guides", "sprGuides"}, {"reverse_spr_axis", "revAxis"},
    {KVS::Names::codeLineNumbers, "lineNum"}, {KVS::Names::codeHighlightLine, "highLine"},
    {KVS::Names::codeHighlightBlocks, "highBlock"}, {KVS::Names::codeFoldingMarkers, "foldMark"},
    {KVS::Names::codeParenMatching, "parenMatch"}, {KVS::Names::autoExpandTree, "lineNav"},
    {KV::Names::openTabToSpace, "openTab"}, {KV::Names::saveSpaceToTab, "saveTab"},
},
  spinBoxes[] = {
      {KVS::Names::undoLimit, "undoLimit"}, {KVS::Names::maxHistory, "maxHistory"},
      {KVS::Names::thumbSize, "thumbSize"}, {KVS::Names::autosaveInterval, "saveInterval"},
      {KVS::Names::backgroundX, "bkX"}, {KVS::Names::backgroundY, "bkY"}, {KVS::Names::fontSize, "fontSize"},
},
  lineEdits[] = {
      {KVS::Names::crosshairMain, "crossSpr"},
      {KVS::Names::crosshairSecondary, "crossAir"},
      {KVS::Names::crosshairExtra, "crossEx"},
      {KVS::Names::backgroundFile, "bkFile"},
},
  // Opacities: a fraction stored, a percentage shown.
  sliders[] = {
      {KVS::Names::onionOpacity, "onionOpac"},
      {KVS::Names::boxOpacity, "clsnOpc"},
};

// Combo boxes that store their index plus an offset.
const struct
{
    const char* key;
    const char* widget;
    // With offset 1 a stored 3 selects index 2, and a list with no selection, index -1, is stored
    // as 0.
    int offset;
} indexCombos[] = {
    {KV::Names::cacheType, "cacheMode", 1}, {KV::Names::texUploadMethod, "texUp", 0},
    {KVS::Names::onionEffect, "onionEffect", 0}, {KVS::Names::zoomMode, "zoomMode", 0},
    {"zoom_center", "zoomCenter", 0},
};

// Radio groups that store the position of the checked button; other values check the first.
const struct
{
    const char* key;
    // The position is the stored value, so the order matters: for crosshairType 0 is "crossDef"
    // and 2 is "crossCustom".
    const char* buttons[3];
} radioGroups[] = {
    {KVS::Names::crosshairType, {"crossDef", "crossMod", "crossCustom"}},
    {KVS::Names::backgroundType, {"bkNone", "bkDef", "bkCustom"}},
};

template<typename Widget>
Widget* child(const QObject* dialog, const char* name)
{
    return dialog->findChild<Widget*>(QLatin1String(name));
}

// A text that is not in the list clears the selection, since findText() then returns -1.
void selectText(QComboBox* combo, const QString& text)
{
    combo->setCurrentIndex(combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

} // namespace

EOptions::EOptions(QWidget* parent) : QDialog(parent), m_ui(new Ui_Options), m_engineStack(new QStackedLayout)
{
    m_ui->setupUi(this);
    adjustSize();
    // One item per codec in TextCodecs order, so a list index is also the codec index.
    for (int i = 0; i < KV::TextCodecs::count(); ++i)
        m_ui->codePage->addItem(KV::TextCodecs::displayName(i) + QStringLiteral(" - ") + KV::TextCodecs::aliases(i));
    addEnginePages();
    // Page 5 is the engine page. removeTab() does not delete its widgets, so the m_ui pointers to
    // them stay valid.
    if (EEngine::list()->isEmpty())
        m_ui->tabWidget->removeTab(5);
    m_ui->dpiBox->hide();
    m_ui->glMode->hide();
    m_ui->glModeCb->insertItem(2, tr("DirectX (ANGLE)"));
    m_ui->texUp->addItem(tr("Multi-threaded (in the background)"));
    if (EInterface* window = EInterface::instance())
        setWindowIcon(window->icon(QLatin1String(KVS::Names::toolsOptions)));
}

EOptions::~EOptions()
{
    // Programs are edited directly in their engine, so the engines are saved however the dialog
    // was left, also without Apply.
    for (EEngine* engine : *EEngine::list()) {
        if (engine->engine())
            engine->engine()->save();
    }
    delete m_ui;
}

void EOptions::addEnginePages()
{
    m_ui->engineLayout->addLayout(m_engineStack, 1, 1);
    const EInterface* window = EInterface::instance();
    int current = -1;
    for (EEngine* engine : *EEngine::list()) {
        KV::Engine* plugin = engine->engine();
        // Skipping the engine here keeps pages and list items in step: with engines A (no plugin),
        // B and C, B is index 0 in both and C is 1.
        if (!plugin)
            continue;
        auto* page = new QWidget(m_ui->engineTab);
        plugin->registerCustomOptions(page);
        // The page goes in before its list item, because adding the first item selects it and
        // calls on_engines_currentIndexChanged(), which switches the stack to that index.
        m_engineStack->addWidget(page);
        if (window && window->currentEEngine() == engine)
            current = m_ui->engines->count();
        m_ui->engines->addItem(plugin->queryString(KV::Engine::EngineName, 0), engine->name());
    }
    if (current >= 0)
        m_ui->engines->setCurrentIndex(current);
}

void EOptions::on_engines_currentIndexChanged(int index)
{
    const EEngine* engine = EEngine::fromName(m_ui->engines->itemData(index).toString());
    KV::Engine* plugin = engine ? engine->engine() : nullptr;
    m_ui->atalhos->setModel(engine ? engine->actionManager() : nullptr);
    // The plugin is itself the list model of its programs, and the program buttons work on this
    // pointer.
    m_shownPrograms = plugin;
    m_ui->engineList->setModel(plugin);
    if (plugin)
        m_ui->tabWidget->setTabText(5, plugin->queryString(KV::Engine::EngineName, 0));
    m_engineStack->setCurrentIndex(index);
}

int EOptions::selectedProgram() const
{
    // setModel() gives the view a new selection model, so it is fetched on each call and not kept.
    const QItemSelectionModel* selection = m_ui->engineList->selectionModel();
    const QModelIndexList rows = selection ? selection->selectedIndexes() : QModelIndexList();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void EOptions::on_engAdd_clicked()
{
    if (m_shownPrograms)
        editProgram(-1);
}

void EOptions::on_engEdit_clicked()
{
    const int row = selectedProgram();
    if (m_shownPrograms && row >= 0)
        editProgram(row);
}

void EOptions::editProgram(int row)
{
    // Copied to a local because this dialog may be destroyed during exec(); nothing after exec()
    // may read a member.
    KV::Engine* engine = m_shownPrograms;
    // The two-argument arg() fills both places in one pass: a name Demo with executable demo.exe
    // gives "Demo (*demo.exe)".
    const QString filter = QStringLiteral("%1 (*%2)").arg(engine->queryString(KV::Engine::EngineName, 0),
                                                          engine->queryString(KV::Engine::ExecutableName, 0));
    // A copy for the dialog to start from; the engine itself changes only through edit() or add()
    // after acceptance.
    KV::EngineInstances::Info record = row >= 0 ? engine->instances().at(row) : KV::EngineInstances::Info();
    // The dialog may go with this one while it runs.
    QPointer<EngineDlg> dialog = new EngineDlg(this, engine->parameterTemplates(), filter, row >= 0 ? &record : nullptr);
    if (dialog->exec() == QDialog::Accepted && dialog) {
        const KV::EngineInstances::Info info = dialog->getInfo();
        if (row >= 0)
            engine->edit(unsigned(row), info.name, info.executable, info.parameters, info.icon);
        else
            engine->add(info.name, info.executable, info.parameters, info.icon);
    }
    delete dialog;
}

void EOptions::on_engDel_clicked()
{
    KV::Engine* programs = m_shownPrograms;
    const int row = selectedProgram();
    if (programs && row >= 0)
        programs->remove(unsigned(row));
}

void EOptions::on_engClear_clicked()
{
    if (KV::Engine* programs = m_shownPrograms)
        programs->clear();
}

void EOptions::on_engUp_clicked()
{
    KV::Engine* programs = m_shownPrograms;
    const int row = selectedProgram();
    if (programs && row > 0)
        programs->move(unsigned(row), unsigned(row - 1));
}

void EOptions::on_engDown_clicked()
{
    KV::Engine* programs = m_shownPrograms;
    const int row = selectedProgram();
    // The row below moves above the selected one.
    if (programs && row >= 0 && row < programs->rowCount() - 1)
        programs->move(unsigned(row + 1), unsigned(row));
}

// Hides QWidget::show(), which is not virtual: this one loads the settings, blocks until the
// dialog is closed and tells whether it was accepted.
bool EOptions::show()
{
    m_ui->atalhos->setColumnWidth(0, 250);
    m_ui->atalhos->setColumnWidth(1, 150);
    m_ui->colors->setModel(KVS::ColorManager::instance());
    // Comes after setModel(), which gives the view the selection model to connect to.
    connect(m_ui->colors->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &EOptions::colors_selection_changed);
    loadConfig();
    return exec() == QDialog::Accepted;
}

int EOptions::defaultCodecIndex()
{
    // The setting may be a decimal index such as "3", the word "system" for entry 0, or a codec
    // name to look up.
    const QString value = stored(KVS::Names::defaultCodepage).toString();
    bool isNumber = false;
    const int number = value.toInt(&isNumber, 10);
    if (isNumber)
        return number;
    if (value == QLatin1String("system"))
        return 0;
    return KV::TextCodecs::index(value.toLocal8Bit().constData());
}

void EOptions::loadConfig()
{
    loadWidgets();
    loadLanguages();
    // Taken before fillNameCombos() empties the list, to tell below whether the choice moved.
    const int presetBefore = m_ui->preset->currentIndex();
    fillNameCombos();
    // The preset's look is shown when the choice moved; the stored sets below win.
    m_handlersEnabled = false;
    selectText(m_ui->preset, stored(KVS::Names::preset).toString());
    m_handlersEnabled = true;
    // Selected silently above and shown here by hand, so the preset's script runs once at most. It
    // comes before the stored names are selected because it sets the same lists.
    if (m_ui->preset->currentIndex() != presetBefore && m_ui->preset->currentIndex() >= 0)
        on_preset_currentIndexChanged(m_ui->preset->currentText());
    for (QComboBox* combo : {m_ui->iconset, m_ui->stylesheet}) {
        const QString name = stored(combo == m_ui->iconset ? KVS::Names::iconset : KVS::Names::stylesheet).toString();
        // With no stored name the preset's choice stays.
        if (!name.isEmpty())
            selectText(combo, name);
    }
    loadColorset();
    loadCodePage();
}

void EOptions::loadColorset()
{
    const QString name = stored(KVS::Names::colorset).toString();
    // The custom set is the first list item and is stored under a fixed word, whatever the item's
    // text is.
    if (name == QLatin1String("Custom"))
        m_ui->colorset->setCurrentIndex(0);
    else if (!name.isEmpty())
        selectText(m_ui->colorset, name);
    // Read after the selection above, whose handler may have loaded another set.
    lastColorset = KVS::ColorManager::instance()->currentName();
}

void EOptions::loadWidgets()
{
    m_ui->autoDPI->setChecked(stored("dpi_auto").toBool());
    m_ui->scaleFactor->setValue(stored("dpi_scale").toDouble());
    // Called directly because setChecked() emits nothing when the box already has that state, and
    // the scale field could then be enabled wrongly.
    on_autoDPI_toggled(m_ui->autoDPI->isChecked());
    for (const auto& entry : checkBoxes)
        child<QAbstractButton>(this, entry.widget)->setChecked(stored(entry.key).toBool());
    for (const auto& entry : spinBoxes)
        child<QSpinBox>(this, entry.widget)->setValue(stored(entry.key).toInt());
    for (const auto& entry : lineEdits)
        child<QLineEdit>(this, entry.widget)->setText(stored(entry.key).toString());
    // Rounded, not cut: 0.29 * 100.0 is 28.999999999999996, which a plain cast would turn into 28.
    for (const auto& entry : sliders)
        child<QSlider>(this, entry.widget)->setValue(int(std::lround(stored(entry.key).toDouble() * 100.0)));
    for (const auto& entry : indexCombos)
        child<QComboBox>(this, entry.widget)->setCurrentIndex(stored(entry.key).toInt() - entry.offset);
    for (const auto& group : radioGroups) {
        const int value = stored(group.key).toInt();
        child<QAbstractButton>(this, group.buttons[value == 1 || value == 2 ? value : 0])->setChecked(true);
    }
    m_ui->fontName->setCurrentFont(QFont(stored(KVS::Names::fontName).toString()));
}

void EOptions::loadLanguages()
{
    const int before = m_ui->langName->currentIndex();
    // Adding to an empty list selects its first item and emits a change, which the labels must not
    // follow.
    m_handlersEnabled = false;
    m_ui->langName->clear();
    const KVS::LanguageManager* languages = KVS::LanguageManager::instance();
    for (const KVS::LanguageInfo* language : languages->languages())
        m_ui->langName->addItem(language->name);
    m_handlersEnabled = true;
    m_ui->langName->setCurrentIndex(languages->find(stored(KVS::Names::language).toString()));
    // Needed when the language is item 0: filling has already selected it, so setCurrentIndex()
    // emits nothing. In other cases a second call just writes the same labels.
    if (m_ui->langName->currentIndex() != before)
        on_langName_currentIndexChanged(m_ui->langName->currentIndex());
}

void EOptions::on_langName_currentIndexChanged(int index)
{
    const QList<KVS::LanguageInfo*>& languages = KVS::LanguageManager::instance()->languages();
    // The list and the manager hold the languages in the same order, as one index serves both.
    if (index < 0 || !m_handlersEnabled || index >= m_ui->langName->count() || index >= languages.size())
        return;
    m_ui->langAuthor->setText(tr("Author:") + QLatin1Char(' ') + languages.at(index)->author);
    m_ui->langContact->setText(tr("Contact:") + QLatin1Char(' ') + languages.at(index)->contact);
}

void EOptions::fillNameCombos()
{
    // Has to run before the flag is cleared here: it turns the handlers on again when it ends, and
    // the preset handler would then run while the lists are filled.
    fillColorsets();
    m_handlersEnabled = false;
    m_ui->preset->clear();
    m_ui->preset->addItems(KVS::PresetManager::presets());
    m_ui->iconset->clear();
    m_ui->iconset->addItems(KVS::IconManager::iconSets());
    m_ui->stylesheet->clear();
    m_ui->stylesheet->addItems(KVS::StylesheetManager::instance()->styles());
    m_handlersEnabled = true;
}

void EOptions::fillColorsets()
{
    // Without this, clearing and refilling would load colour sets through
    // on_colorset_currentIndexChanged().
    m_handlersEnabled = false;
    m_ui->colorset->clear();
    m_ui->colorset->addItems(KVS::ColorManager::instance()->setNames());
    m_handlersEnabled = true;
}

void EOptions::loadCodePage()
{
    const int index = defaultCodecIndex();
    // An index past the end selects nothing.
    m_ui->codePage->setCurrentIndex(index < m_ui->codePage->count() ? index : -1);
}

void EOptions::saveConfig()
{
    const QString chosenColorset = m_ui->colorset->currentText();
    storeWidgets();
    put(KVS::Names::language, KVS::LanguageManager::instance()->id(m_ui->langName->currentIndex()));
    put(KVS::Names::preset, m_ui->preset->currentText());
    put(KVS::Names::iconset, m_ui->iconset->currentText());
    put(KVS::Names::stylesheet, m_ui->stylesheet->currentText());
    storeColorset(chosenColorset);
    storeCodePage();
    // Comes after the settings are stored, as applyConfig() is handed none of them.
    if (EInterface* window = EInterface::instance())
        window->applyConfig();
    lastColorset = chosenColorset;
    // The language may have changed; the Engine page keeps the engine's name as its title.
    const QString engineTitle = m_ui->tabWidget->tabText(5);
    m_ui->retranslateUi(this);
    // With no engines the constructor removed page 5, so there is no title to put back.
    if (!EEngine::list()->isEmpty())
        m_ui->tabWidget->setTabText(5, engineTitle);
    for (const auto& entry : indexCombos)
        child<QComboBox>(this, entry.widget)->setCurrentIndex(stored(entry.key).toInt() - entry.offset);
    // The author and contact labels are put together in code, so retranslateUi() cannot rebuild
    // them.
    on_langName_currentIndexChanged(m_ui->langName->currentIndex());
}

void EOptions::storeWidgets() const
{
    put("dpi_auto", m_ui->autoDPI->isChecked());
    put("dpi_scale", m_ui->scaleFactor->value());
    for (const auto& entry : checkBoxes)
        put(entry.key, child<QAbstractButton>(this, entry.widget)->isChecked());
    for (const auto& entry : spinBoxes)
        put(entry.key, child<QSpinBox>(this, entry.widget)->value());
    for (const auto& entry : lineEdits)
        put(entry.key, child<QLineEdit>(this, entry.widget)->text());
    // Dividing by 100.0 keeps the fraction: 29 becomes 0.29, where an integer division would store
    // 0.
    for (const auto& entry : sliders)
        put(entry.key, child<QSlider>(this, entry.widget)->value() / 100.0);
    for (const auto& entry : indexCombos)
        put(entry.key, child<QComboBox>(this, entry.widget)->currentIndex() + entry.offset);
    for (const auto& group : radioGroups) {
        // Stays 0 when no button is checked, matching the fallback used on loading.
        int checked = 0;
        for (int i = 0; i < 3; ++i) {
            if (child<QAbstractButton>(this, group.buttons[i])->isChecked())
                checked = i;
        }
        put(group.key, checked);
    }
    // The renderer choice is hidden; it always shows "Automatic".
    put(KVS::Names::nativePainting, m_ui->glModeCb->currentIndex() == 3);
    put(KVS::Names::fontName, m_ui->fontName->currentFont().family());
}

void EOptions::storeColorset(const QString& chosen)
{
    // Choosing the first item also saves the ColorManager's current colours under the fixed name;
    // for a named set only the name is stored.
    if (m_ui->colorset->count() > 0 && chosen == m_ui->colorset->itemText(0)) {
        put(KVS::Names::colorset, QStringLiteral("Custom"));
        KVS::ColorManager::instance()->save(QStringLiteral("Custom"), false);
    } else if (chosen != stored(KVS::Names::colorset).toString()) {
        put(KVS::Names::colorset, chosen);
    }
}

void EOptions::storeCodePage() const
{
    // A stored codec that is not in the list stays as it is.
    const int index = m_ui->codePage->currentIndex();
    // Written as a word or a name and not as a number, so the choice does not depend on the order
    // of the codecs.
    if (index == 0)
        put(KVS::Names::defaultCodepage, QStringLiteral("system"));
    else if (KV::TextCodecs::isValid(index))
        put(KVS::Names::defaultCodepage, KV::TextCodecs::name(index));
}

void EOptions::on_autoDPI_toggled(bool checked)
{
    m_ui->scaleFactor->setEnabled(!checked);
}

void EOptions::on_applyBut_clicked()
{
    saveConfig();
}

void EOptions::on_closeBut_clicked()
{
    // A colour set chosen but not applied is dropped.
    KVS::ColorManager* colors = KVS::ColorManager::instance();
    if (!lastColorset.isEmpty() && lastColorset != colors->currentName())
        colors->load(lastColorset, true);
    reject();
}

void EOptions::on_colorset_currentIndexChanged(const QString& name)
{
    // Takes effect in the ColorManager at once, before Apply.
    if (m_handlersEnabled)
        KVS::ColorManager::instance()->load(name, true);
}

QString EOptions::currentRole() const
{
    const QModelIndex current = m_ui->colors->currentIndex();
    return current.isValid() ? KVS::ColorManager::name(current.row()) : QString();
}

void EOptions::colors_selection_changed(const QModelIndex& current, const QModelIndex& previous)
{
    Q_UNUSED(previous)
    if (!current.isValid())
        return;
    const KVS::ColorManager::Color entry = KVS::ColorManager::instance()->entry(KVS::ColorManager::name(current.row()));
    // Otherwise setChecked() would call the toggled slots, and merely selecting a role would mark
    // the set as custom.
    m_handlersEnabled = false;
    m_ui->bold->setChecked(entry.bold);
    m_ui->italic->setChecked(entry.italic);
    m_handlersEnabled = true;
    // Only the text-format roles have a weight and a slant.
    const bool textRole = current.row() >= 1 && current.row() <= 11;
    m_ui->bold->setEnabled(textRole);
    m_ui->italic->setEnabled(textRole);
}

void EOptions::on_bold_toggled(bool checked)
{
    const QString role = currentRole();
    if (role.isEmpty() || !m_handlersEnabled)
        return;
    KVS::ColorManager::instance()->colors()[role].bold = checked;
    markCustom();
}

void EOptions::on_italic_toggled(bool checked)
{
    const QString role = currentRole();
    if (role.isEmpty() || !m_handlersEnabled)
        return;
    KVS::ColorManager::instance()->colors()[role].italic = checked;
    markCustom();
}

void EOptions::on_setColor_clicked()
{
    const QString role = currentRole();
    if (role.isEmpty())
        return;
    KVS::ColorManager* colors = KVS::ColorManager::instance();
    const QColor chosen = QColorDialog::getColor(colors->entry(role).color, this, QString());
    // A cancelled colour dialog returns an invalid colour.
    if (!chosen.isValid())
        return;
    colors->colors()[role].color = chosen;
    markCustom();
}

void EOptions::markCustom()
{
    // With the handlers on, selecting item 0 would load that set over the edit just made.
    m_handlersEnabled = false;
    m_ui->colorset->setCurrentIndex(0);
    m_handlersEnabled = true;
    // With no name to go back to, Close leaves the edited colours in the ColorManager.
    lastColorset.clear();
}

void EOptions::on_colorSave_clicked()
{
    const QString name = QInputDialog::getText(this, tr("Save colorset"), tr("Colorset name:"));
    if (name.isEmpty())
        return;
    KVS::ColorManager* colors = KVS::ColorManager::instance();
    colors->save(name, true);
    // Refilled first, as a newly named set is not in the list yet and selectText() would clear the
    // selection.
    fillColorsets();
    selectText(m_ui->colorset, colors->currentName());
}

void EOptions::on_defaultsBut_clicked()
{
    // The defaults go straight into ConfigManager; loadConfig() shows them, and the main window is
    // not told to apply them here.
    KVS::ConfigManager::instance()->loadDefaults();
    loadConfig();
}

void EOptions::choosePngFile(const QString& caption, const char* editName)
{
    const QString path =
        KV::getOpenFileName(this, caption, QString(), QStringLiteral("Portable Network Graphic (*.png)"));
    if (!path.isEmpty())
        child<QLineEdit>(this, editName)->setText(path);
}

void EOptions::on_sprCrossBut_clicked()
{
    choosePngFile(tr("Sprite crosshair"), "crossSpr");
}

void EOptions::on_animCrossBut_clicked()
{
    choosePngFile(tr("Animation crosshair"), "crossAir");
}

void EOptions::on_extraCrossBut_clicked()
{
    choosePngFile(tr("Extra crosshair"), "crossEx");
}

void EOptions::on_bkimgBut_clicked()
{
    choosePngFile(tr("Background image"), "bkFile");
}

void EOptions::on_preset_currentIndexChanged(const QString& name)
{
    // Off while code changes the list; loadConfig() then calls this slot itself when the choice
    // moved.
    if (!m_handlersEnabled)
        return;
    const KV::Interface* interface = KV::Interface::instance();
    if (!interface)
        return;
    QFile file(interface->resourcePath() + QStringLiteral("/presets/") + name + QStringLiteral(".lua"));
    if (!file.open(QIODevice::ReadOnly))
        return;
    // Only a look at the script's globals: nothing is bound, `apply` is not called and a
    // failing script changes nothing without a word.
    KVS::Script script(0);
    if (!script.state().run(file.readAll()).valid)
        return;
    const std::pair<QComboBox*, std::pair<const char*, const char*>> choices[] = {
        {m_ui->iconset, {"iconset", "Nuvola"}},
        {m_ui->stylesheet, {"stylesheet", "Dark"}},
        {m_ui->colorset, {"colorset", "Dark"}},
    };
    for (const auto& choice : choices) {
        // An empty value falls back to the second name of the pair, for example "Nuvola" for
        // iconset. Selecting the colour set also loads it through its own handler.
        const QString chosen = script[choice.second.first];
        selectText(choice.first, chosen.isEmpty() ? QLatin1String(choice.second.second) : chosen);
    }
}

namespace {

const char kvcFilter[] = "Korvane Configuration (*.kvc)";

// An engine block of a configuration file: its "configuration" child holds the engine's
// programs (nested "engine" elements) and options. Nothing past the block's own end tag is
// read, whatever the block holds.
void loadEngineBlock(QXmlStreamReader& reader)
{
    const EEngine* engine = EEngine::fromName(reader.attributes().value(QLatin1String("name")).toString());
    if (!engine || !engine->engine()) {
        // Passes over the whole block. Otherwise the loop in loadKVC() would reach the inner
        // "configuration" and load it into ConfigManager.
        reader.skipCurrentElement();
        return;
    }
    // Returns false at the block's end tag, provided load() stops at the end tag of
    // "configuration".
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("configuration"))
            engine->engine()->load(&reader);
        else
            reader.skipCurrentElement();
    }
}

} // namespace

void EOptions::on_saveBut_clicked()
{
    const QString path = KV::getSaveFileName(this, tr("Save configuration"), QString(), QLatin1String(kvcFilter));
    if (!path.isEmpty())
        saveKVC(path);
}

void EOptions::on_openBut_clicked()
{
    const QString path = KV::getOpenFileName(this, tr("Open configuration"), QString(), QLatin1String(kvcFilter));
    if (path.isEmpty())
        return;
    // Sections read before an error are already loaded, so the widgets and the window are
    // refreshed whether or not this succeeds.
    loadKVC(path);
    loadConfig();
    if (EInterface* window = EInterface::instance())
        window->applyConfig();
}

bool EOptions::saveKVC(const QString& path)
{
    EInterface* window = EInterface::instance();
    const bool withHistory =
        QMessageBox::question(window, tr("Save history"), tr("Do you want to include file history too?"),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes;
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
    // save leaves an existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QXmlStreamWriter writer(&file);
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(4);
    writer.writeStartDocument();
    writer.writeStartElement(QStringLiteral("settings"));
    KVS::ConfigManager::instance()->save(&writer);
    for (const EEngine* engine : *EEngine::list()) {
        if (!engine->engine())
            continue;
        writer.writeStartElement(QStringLiteral("engine"));
        // loadEngineBlock() finds the engine again by this attribute.
        writer.writeAttribute(QStringLiteral("name"), engine->name());
        engine->engine()->save(&writer);
        writer.writeEndElement();
    }
    KVS::ActionManager::save(&writer);
    // The history belongs to the main window; without one it is left out even after a Yes.
    if (withHistory && window)
        window->history()->save(&writer);
    writer.writeEndElement();
    writer.writeEndDocument();
    // After a write error the short circuit skips commit().
    return !writer.hasError() && file.commit();
}

bool EOptions::loadKVC(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QXmlStreamReader reader(&file);
    reader.setNamespaceProcessing(false);
    while (!reader.atEnd() && !reader.hasError()) {
        // Elements that match no name below are entered, not skipped, which is how the loop gets
        // past the root "settings". A section's inner elements must therefore be consumed by its
        // loader, or they could be taken for sections.
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (reader.name() == QLatin1String("configuration")) {
            KVS::ConfigManager::instance()->load(&reader);
        } else if (reader.name() == QLatin1String("shortcuts")) {
            KVS::ActionManager::load(&reader);
        } else if (reader.name() == QLatin1String("history")) {
            if (EInterface* window = EInterface::instance())
                window->history()->load(&reader);
        } else if (reader.name() == QLatin1String("engine")) {
            loadEngineBlock(reader);
        }
    }
    if (!reader.hasError())
        return true;
    const Translation::Unit* texts = Translation::Unit::instance();
    QMessageBox::critical(EInterface::instance(), texts->trText(0),
                          texts->trText(1).arg(reader.errorString()).arg(reader.lineNumber()).arg(reader.columnNumber()),
                          QMessageBox::Ok);
    return false;
}
