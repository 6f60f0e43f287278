/*
 * Loads single stages through the game system without running a match. The constructor links the
 * fixture stages into the rig's folder, makes it current and sizes the game; after that both kinds
 * of load hand a relative path to the system's matchStage and report the stage's loaded flag. Text
 * stages are first written to a file, so they take the same path as real ones.
 */
#include "match/stagerig.h"

#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/stage/mstage.h"
#include "engine/support/merrorclipboard.h"
#include "engine/support/mlogger.h"

#include "support/kvtest.h"

#include <QDir>

StageRig::StageRig(int width, int height)
    : m_folder(FlowTest::configText())
    , m_previousFolder(QDir::currentPath())
    , m_block(m_folder.path())
{
    linkStages(KVTest::fixturePath(QStringLiteral("stages")));
    linkStages(KVTest::corpusPath(QStringLiteral("stages")));
    QDir::setCurrent(m_folder.path());
    Engine::MGameSystem& s = m_block.block();
    s.helperMax = 56;
    s.createMatchRecords();
    s.gameSize[0] = width;
    s.gameSize[1] = height;
    s.gameCoord.set(unsigned(width), unsigned(height));
    // Messages from the set-up are dropped so that a test reads only those of its own load.
    if (Engine::MErrorClipboard* ring = Engine::MLogger::clipboard())
        ring->clear();
}

StageRig::~StageRig()
{
    // This runs before the members are destroyed, so the process has left the folder by the time
    // its object goes.
    QDir::setCurrent(m_previousFolder);
}

void StageRig::linkStages(const QString& from)
{
    for (const QString& name : QDir(from).entryList(QDir::Files))
        m_folder.link(QStringLiteral("stages/") + name, from + QLatin1Char('/') + name);
}

bool StageRig::loadFixture(const char* name)
{
    return load(QByteArray("stages/") + name);
}

bool StageRig::loadText(const QByteArray& text)
{
    write(QStringLiteral("own.def"), text);
    return load("stages/own.def");
}

void StageRig::write(const QString& name, const QByteArray& text) const
{
    m_folder.write(QStringLiteral("stages/") + name, text);
}

bool StageRig::load(const QByteArray& path)
{
    Engine::g_system->matchStage = path;
    stage().load();
    return stage().loaded;
}

Engine::MStage& StageRig::stage() const
{
    return *Engine::g_system->stage;
}
