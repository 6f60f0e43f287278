#pragma once

#include "support/gamefolder.h"

#include <QByteArray>

#include <string>

namespace Engine {
class MStage;
}

// A game block with the match records on a game folder of its own (the current folder
// while the rig lives) whose stages/ holds both fixture sets' stages, a game of the given
// size, and the stage of a file loaded into it.
class StageRig
{
public:
    explicit StageRig(int width = 320, int height = 240);
    ~StageRig();
    // A stage by its name under stages/; true when it loaded.
    bool loadFixture(const char* name);
    // A stage from a text of its own (stages/own.def).
    bool loadText(const QByteArray& text);
    // A stage text of its own under stages/, not loaded.
    void write(const QString& name, const QByteArray& text) const;
    Engine::MStage& stage() const;
    std::string errors() const { return m_block.errors(); }

private:
    bool load(const QByteArray& path);
    void linkStages(const QString& from);

    FlowTest::GameFolder m_folder;
    QString m_previousFolder;
    FlowTest::BlockScope m_block;
};
