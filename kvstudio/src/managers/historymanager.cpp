/*
 * Keeps paths and display names in two parallel lists, where the same index means the same
 * project, and mirrors them in a menu. Changes to the entries end in update(), which trims the
 * lists and rebuilds the menu from them. A click on an entry goes through triggerEntry(), which
 * emits entryTriggered() for an existing file or offers to drop a missing one. load() appends what
 * the XML file holds, and save() compares the lists with a remembered copy so that an unchanged
 * history is not written again.
 */
#include "historymanager.h"

#include "managers/configmanager.h"
#include "managers/settingsxml.h"
#include "shell/application.h"
#include "shell/names.h"

#include "kv/widgets/menu.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>

namespace KVS {

namespace {

const QString historyFile = QStringLiteral("/history.xml");

// Read anew on each call, so a changed setting takes effect at the next update(). Without the
// setting the limit is 20; a value that is no number counts as 0, with which update() empties the
// list.
int maxHistory()
{
    return ConfigManager::instance()->values.value(QLatin1String(KVS::Names::maxHistory), 20).toInt();
}

} // namespace

HistoryManager::HistoryManager(KV::Menu* menu, QObject* parent) : QObject(parent), m_menu(menu) {}

// Shortens both lists together, since a removal from one alone would pair the later paths with
// wrong names. The index is not checked here.
void HistoryManager::removeAt(int index)
{
    m_files.removeAt(index);
    m_names.removeAt(index);
}

void HistoryManager::update()
{
    // A negative limit (only an edited file can hold one) empties the list, no more.
    const int limit = std::max(maxHistory(), 0);
    while (m_files.size() > limit)
        removeAt(m_files.size() - 1);
    if (!m_menu)
        return;
    // The menu is rebuilt from nothing, so its entries need no matching with the lists after a
    // move or removal.
    m_menu->clear();
    for (int i = 0; i < m_files.size(); ++i) {
        // The two-argument arg() fills both places in one pass, so a name that itself contains
        // "%2" stays as it is.
        QAction* entry = m_menu->addAction(QStringLiteral("%1\t%2").arg(m_names.at(i), m_files.at(i)));
        entry->setToolTip(m_files.at(i));
        // The path travels in the action's data, and actionTriggered() reads it from there; an
        // index would go stale when the order changes.
        entry->setData(m_files.at(i));
        connect(entry, SIGNAL(triggered()), this, SLOT(actionTriggered()));
    }
    m_menu->addSeparator();
    connect(m_menu->addAction(tr("Open all")), SIGNAL(triggered()), this, SLOT(allTriggered()));
    connect(m_menu->addAction(tr("Clear")), SIGNAL(triggered()), this, SLOT(clearTriggered()));
}

void HistoryManager::addEntry(const QString& file, const QString& name)
{
    // Switched off while allTriggered() runs, so that files added during its loop do not reorder
    // the list.
    if (!m_enabled)
        return;
    const QString shown = name.isEmpty() ? QFileInfo(file).completeBaseName() : name;
    const int existing = m_files.indexOf(file);
    if (existing >= 0) {
        // A known file moves to the front instead of appearing twice: with A, B, C in the list,
        // adding B gives B, A, C. The name is then replaced, as it may have changed since.
        m_files.move(existing, 0);
        m_names.move(existing, 0);
        m_names[0] = shown;
    } else {
        if (m_files.size() == maxHistory())
            removeAt(m_files.size() - 1);
        m_files.prepend(file);
        m_names.prepend(shown);
    }
    update();
}

void HistoryManager::updateEntry(const QString& file, const QString& name)
{
    const int index = m_files.indexOf(file);
    if (index < 0)
        return;
    // The entry keeps its place, and an empty name is stored as it is, unlike in addEntry().
    m_names[index] = name;
    update();
}

void HistoryManager::removeEntry(unsigned index)
{
    // A negative int passed by a caller arrives as a huge unsigned number and is refused here too.
    if (index >= unsigned(m_files.size()))
        return;
    removeAt(int(index));
    update();
}

bool HistoryManager::triggerEntry(const QString& file)
{
    if (QFile::exists(file)) {
        emit entryTriggered(file);
        return true;
    }
    const QMessageBox::StandardButton answer = QMessageBox::warning(
        nullptr, tr("File not found!"),
        tr("The file '%1' doesn't exists. Do you want to remove it from the history?").arg(file),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    // True here means that the entry is still listed, not that the file was opened.
    if (answer != QMessageBox::Yes)
        return true;
    // Looked up after the question, because the modal dialog runs an event loop in which the list
    // can change.
    const int index = m_files.indexOf(file);
    if (index < 0)
        return true;
    removeAt(index);
    update();
    return false;
}

void HistoryManager::actionTriggered()
{
    if (auto* entry = qobject_cast<QAction*>(sender()))
        triggerEntry(entry->data().toString());
}

void HistoryManager::allTriggered()
{
    m_enabled = false;
    // The loop walks a copy, since triggerEntry() may remove entries from m_files on the way.
    const QStringList files = m_files;
    for (const QString& file : files)
        triggerEntry(file);
    m_enabled = true;
}

void HistoryManager::clearTriggered()
{
    m_files.clear();
    m_names.clear();
    update();
    emit cleared();
}

bool HistoryManager::load()
{
    // Only entries that all came from the file are what it holds; a broken one is written
    // anew on the next save.
    const bool fresh = m_files.isEmpty();
    QFile file;
    if (!SettingsXml::open(file, historyFile)) {
        // With no file and no entries, the empty list counts as stored, so a save() without new
        // entries creates no file.
        if (fresh)
            remember();
        return false;
    }
    QXmlStreamReader reader(&file);
    reader.setNamespaceProcessing(false);
    const bool read = load(&reader);
    if (!read)
        SettingsXml::showError(reader, Application::mainWindow());
    else if (fresh)
        remember();
    // Also after a read error: the entries before the broken place stay in the lists and get their
    // menu items.
    update();
    return true;
}

bool HistoryManager::load(QXmlStreamReader* reader)
{
    while (!reader->atEnd() && !reader->hasError()) {
        reader->readNext();
        // Stops at the end tag, which leaves the reader usable for whatever follows the element in
        // a larger document.
        if (reader->isEndElement() && reader->name() == QLatin1String("history"))
            break;
        if (!reader->isStartElement() || reader->name() != QLatin1String("entry"))
            continue;
        const QXmlStreamAttributes attributes = reader->attributes();
        m_files << attributes.value(QLatin1String("file")).toString();
        m_names << attributes.value(QLatin1String("name")).toString();
    }
    return !reader->hasError();
}

bool HistoryManager::save()
{
    // Also without a file: the next start reads the same entries again.
    if (m_storedKnown && m_files == m_storedFiles && m_names == m_storedNames)
        return true;
    // A failed write skips remember(), so the next save() still sees a difference and tries again.
    if (!SettingsXml::write(historyFile, [this](QXmlStreamWriter* writer) { save(writer); }))
        return false;
    remember();
    return true;
}

void HistoryManager::remember()
{
    // Tells a known empty history from an unknown one. A file broken before its first entry leaves
    // empty lists that equal the empty stored ones; without the flag save() would take it as
    // unchanged.
    m_storedKnown = true;
    m_storedFiles = m_files;
    m_storedNames = m_names;
}

bool HistoryManager::save(QXmlStreamWriter* writer)
{
    writer->writeStartElement(QStringLiteral("history"));
    // Written front to back and appended in the same order by load(), which keeps the most recent
    // entry first.
    for (int i = 0; i < m_files.size(); ++i) {
        writer->writeEmptyElement(QStringLiteral("entry"));
        writer->writeAttribute(QStringLiteral("name"), m_names.at(i));
        writer->writeAttribute(QStringLiteral("file"), m_files.at(i));
    }
    writer->writeEndElement();
    return true;
}

} // namespace KVS
