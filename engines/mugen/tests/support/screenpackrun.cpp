/*
 * Builds a game folder by linking a fixture set's files into it and starts the engine's global
 * game system there. The constructor links first and initializes last, keeping a thrown text as
 * the failure. The accessors read Engine::g_system instead of a member, so two runs must not be
 * alive together.
 */
#include "support/screenpackrun.h"

#include "engine/flow/mgamesystem.h"
#include "engine/support/merrorclipboard.h"

#include <QDir>
#include <QFileInfo>

namespace FlowTest {

namespace {

QByteArray configFor(const QByteArray& motif, const QByteArray& extra)
{
    // The extra text lands behind the [Config] keys, so bare keys in it extend that section;
    // settings of another section need its header first.
    return configText("[Options]\nmotif = " + motif + "\n[Config]\nGameWidth = 320\nGameHeight = 240\n" + extra);
}

} // namespace

ScreenpackRun::ScreenpackRun(const QString& setRoot, const QByteArray& motif, const QByteArray& extraConfig)
    : m_folder(configFor(motif, extraConfig))
{
    const QDir root(setRoot);
    // The game folder has its own (empty) chars folder: the set's characters go into it.
    linkEntries(QDir(root.filePath(QStringLiteral("chars"))), QStringLiteral("chars/"));
    // Nothing is added to stages later, so one link for the whole folder does; font and data are
    // linked entry by entry to leave room for borrowed files.
    if (root.exists(QStringLiteral("stages")))
        m_folder.link(QStringLiteral("stages"), root.filePath(QStringLiteral("stages")));
    linkEntries(QDir(root.filePath(QStringLiteral("font"))), QStringLiteral("font/"));
    // A set without the system fonts borrows those of the content set beside it,
    const QDir content(root.filePath(QStringLiteral("../content/font")));
    for (const QString& name : content.entryList({QStringLiteral("f-4x6.*"), QStringLiteral("f-6x9.*")}, QDir::Files)) {
        // The set's own fonts are linked by now, so a borrowed one fills a gap and does not
        // replace them.
        if (!QFileInfo::exists(m_folder.path() + QStringLiteral("font/") + name))
            m_folder.link(QStringLiteral("font/") + name, content.filePath(name));
    }
    linkEntries(QDir(root.filePath(QStringLiteral("data"))), QStringLiteral("data/"));
    // And the common files that characters and fight screens fall back to.
    const QDir commons(root.filePath(QStringLiteral("../content/data")));
    for (const QString& name : commons.entryList({QStringLiteral("fightfx.*"), QStringLiteral("common*")}, QDir::Files)) {
        if (!QFileInfo::exists(m_folder.path() + QStringLiteral("data/") + name))
            m_folder.link(QStringLiteral("data/") + name, commons.filePath(name));
    }
    try {
        Engine::MGameSystem::initialize(m_folder.path(),
                                        Engine::StartSystemFonts | Engine::StartOptions | Engine::StartMotif
                                            | Engine::StartSoundOff,
                                        nullptr);
    } catch (const char* text) {
        m_failure = text;
    }
}

void ScreenpackRun::linkEntries(const QDir& from, const QString& to)
{
    for (const QString& name : from.entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        // The folder already has its configuration from configFor(); a mugen.cfg of the set, in
        // any letter case, must not compete with it.
        if (name.compare(QLatin1String("mugen.cfg"), Qt::CaseInsensitive) != 0)
            m_folder.link(to + name, from.filePath(name));
    }
}

ScreenpackRun::~ScreenpackRun()
{
    if (Engine::g_system)
        Engine::g_system->release();
}

Engine::MGameSystem& ScreenpackRun::block() const
{
    // Needs a started system: call it after failure() came back empty.
    return *Engine::g_system;
}

std::string ScreenpackRun::errors() const
{
    if (!Engine::g_system || !Engine::g_system->errorRing)
        return std::string();
    // One byte more than dump() is told of, so a terminator remains even if it fills its 32768
    // bytes; c_str() then drops the padding.
    std::string text(32 * 1024 + 1, '\0');
    Engine::g_system->errorRing->dump(-1, &text[0], 32 * 1024);
    return text.c_str();
}

} // namespace FlowTest
