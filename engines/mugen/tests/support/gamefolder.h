#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <string>

namespace Engine {
class MGameSystem;
}

namespace FlowTest {

// A game folder of its own: "data/mugen.cfg" from the given text, a stand-in program file
// without execute bit and the folders a game has.
class GameFolder
{
public:
    explicit GameFolder(const QByteArray& config);
    QString path() const;
    // Writes a file below the folder, making its folders.
    void write(const QString& relative, const QByteArray& bytes) const;
    // Links a file or folder below the folder to an existing one (a fixture's), making the
    // folders on the way.
    void link(const QString& relative, const QString& target) const;
    QByteArray read(const QString& relative) const;

private:
    QTemporaryDir m_dir;
};

// A configuration text with every section; `extra` lines go into the sections they name
// ("[Config]\nhelpermax = 100" adds the line to [Config]).
QByteArray configText(const QByteArray& extra = QByteArray());

// A game block on a folder without initialize: the readers and the flow run on it.
class BlockScope
{
public:
    explicit BlockScope(const QString& folder);
    ~BlockScope();
    Engine::MGameSystem& block() const;
    // The error ring's lines.
    std::string errors() const;
};

// A started game system on a game folder of its own, with the options only (no fonts, no
// screenpack, no sound); released at the end of the scope.
class RunScope
{
public:
    explicit RunScope(const QByteArray& config = configText());
    ~RunScope();

private:
    GameFolder m_folder;
};

} // namespace FlowTest
