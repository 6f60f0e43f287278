#pragma once

#include "support/gamefolder.h"
#include "support/kvtest.h"

#include <QByteArray>
#include <QString>

#include <string>
#include <utility>
#include <vector>

namespace Engine {
class MPlayer;
}

// A game folder of the test's own: a small "mugen.cfg" with the 3S screenpack, both fixture
// sets' characters and stages linked in, and a select definition of its own. The game system
// runs on it (sound off) as the emulator runs it, from the current folder of the rig.
class MatchRig
{
public:
    // The emulator's own game folder as it is shipped, with nothing of the fixture sets
    // but their characters: the folder and both sets' folders (the tests' by default).
    struct DefaultGameFolder
    {
        QString game = KVTest::sourcePath(QStringLiteral("engines/mugen/simul/"));
        QString content = KVTest::fixturePath({});
        QString corpus = KVTest::corpusPath({});
    };

    MatchRig() : MatchRig(KVTest::fixturePath({}), KVTest::corpusPath({})) {}
    // Over the two fixture sets' folders (set A with its data/, the corpus).
    MatchRig(const QString& content, const QString& corpus);
    // What a rig over both sets may have otherwise.
    struct Setup
    {
        // Another motif: under data/3S/ (a file of the test's own there), or a corpus
        // screenpack ("data/nf/system.def"), whose folder and the corpus' fight sprites it
        // falls back to are linked too, with the select definition of the test in data/.
        QByteArray motif = "data/3S/system.def";
        // Sound on, on whatever output OpenAL has.
        bool sound = false;
        // Files of the test's own, written before the game starts.
        std::vector<std::pair<QString, QByteArray>> files;
    };
    explicit MatchRig(const Setup& setup) : MatchRig(KVTest::fixturePath({}), KVTest::corpusPath({}), setup) {}
    // Over the emulator's own game folder: its configuration, data, fonts and stages, and
    // the characters of both fixture sets.
    explicit MatchRig(const DefaultGameFolder& folders);
    ~MatchRig();
    MatchRig(const MatchRig&) = delete;
    MatchRig& operator=(const MatchRig&) = delete;

    bool started() const { return m_started; }
    // Starts a match of the two characters (their folder names under chars/, a DEF file
    // of their own after a "/") on the stage; false after a critical error.
    bool startMatch(const char* first, const char* second, const char* stage);
    // The same with side 1 a team of the characters in their order: in turns, or all at once
    // (simul, players 1 and 3).
    bool startTeamMatch(bool simul, const std::vector<const char*>& side1, const char* second, const char* stage);
    // The next match of an arcade run on the same teams, after the last one ended (endFlow),
    // as the flow starts it after the versus screen.
    bool nextMatch();
    // Starts a screen by its id as the emulator does; false when it cannot begin or threw.
    bool beginScreen(int id);
    // Steps the game flow through whole frames; false when the run ended or threw.
    bool runFrames(int frames);
    // Ends the game flow as the emulator does once a step reports the run's end (the match
    // finished); false when that threw.
    bool endFlow();
    // A key of player 1's configuration ("w", "a", "s", "d", "f" ...) pressed or released,
    // as the emulator view hands it on.
    static void key(char name, bool pressed);
    Engine::MPlayer* player(int slot) const;
    // Both players driven by the AI at the level from now on.
    void computerControlled(int level) const;
    // The keys of frame f of a 120-frame cycle for player 1: walk forward and back, crouch,
    // jump, every button one after another, then hold back while player 2 attacks.
    static void scriptKeys(int f, const Engine::MPlayer& one);
    // The characters of both fixture sets with all their files, and those with one left out.
    static const std::vector<const char*>& completeCharacters();
    static const std::vector<const char*>& incompleteCharacters();
    // The error thrown, or empty.
    const std::string& failure() const { return m_failure; }
    QString path() const { return m_folder.path(); }
    // A file of the game folder's own.
    void write(const QString& relative, const QByteArray& text) const { m_folder.write(relative, text); }
    // A character folder of the test's own under chars/, holding the files of a linked one;
    // the test writes its DEF and whatever files it replaces.
    void characterFrom(const QString& name, const QString& from) const;

private:
    MatchRig(const QString& content, const QString& corpus, const Setup& setup);
    void initialize(bool sound = false);
    bool guarded(bool (MatchRig::*step)());
    bool begin();
    bool beginFlow();
    bool next();
    bool frame();
    bool end();
    void linkSet(const QString& set, bool withData);
    void linkEntries(const QString& folder, const QString& from);

    FlowTest::GameFolder m_folder;
    QString m_previousFolder;
    bool m_started = false;
    std::string m_failure;
    // Side 1's characters, then side 2's one.
    std::vector<QByteArray> m_chars;
    QByteArray m_stage;
    bool m_simul = false;
    int m_screen = 0;
};
