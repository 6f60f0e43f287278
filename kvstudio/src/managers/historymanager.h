#pragma once

#include <QObject>
#include <QStringList>

class QXmlStreamReader;
class QXmlStreamWriter;

namespace KV {
class Menu;
}

namespace KVS {

// The recently opened projects, most recent first: the paths of their main files and
// their display names. Fills the recent-files submenu and lives in "history.xml" of the
// settings folder.
class HistoryManager : public QObject
{
    Q_OBJECT

public:
    HistoryManager(KV::Menu* menu, QObject* parent);

    // False only when no history file could be opened.
    bool load();
    // Appends the entries of a `history` element.
    bool load(QXmlStreamReader* reader);
    bool save();
    bool save(QXmlStreamWriter* writer);

    // Trims the list to "max_history" and rebuilds the menu.
    void update();
    // An empty name becomes the file's complete base name.
    void addEntry(const QString& file, const QString& name);
    void updateEntry(const QString& file, const QString& name);
    void removeEntry(unsigned index);
    // Opens an entry, asking to remove it when its file is gone; false only when it was
    // removed.
    bool triggerEntry(const QString& file);

    const QStringList& files() const { return m_files; }
    const QStringList& names() const { return m_names; }

signals:
    void entryTriggered(const QString& file);
    void cleared();

public slots:
    void clearTriggered();
    void allTriggered();
    void actionTriggered();

private:
    void removeAt(int index);
    // Notes the entries as the ones the file holds.
    void remember();

    bool m_enabled = true;
    KV::Menu* m_menu;
    QStringList m_files;
    QStringList m_names;
    // The entries the history file holds, as read or last written; unknown until then.
    bool m_storedKnown = false;
    QStringList m_storedFiles;
    QStringList m_storedNames;
};

} // namespace KVS
