#pragma once

#include <QString>
#include <QTemporaryDir>

// A game folder laid out for a run: a small "data/mugen.cfg" written here, the chars/,
// stages/, font/ and data/ files of a fixture set linked beside it, and the game system
// started on it (sound off) with its character table. The game system ends with the object.
class GameFolder
{
public:
    // root: the fixture set ("content" or "corpus"); the corpus takes set A's data/ and
    // font/ files besides its own.
    explicit GameFolder(const QString& root);
    ~GameFolder();
    GameFolder(const GameFolder&) = delete;
    GameFolder& operator=(const GameFolder&) = delete;

    QString path() const { return m_dir.path(); }
    bool started() const { return m_started; }

private:
    void linkEntries(const QString& from, const QString& to);

    QTemporaryDir m_dir;
    QString m_previousFolder;
    bool m_started = false;
};
