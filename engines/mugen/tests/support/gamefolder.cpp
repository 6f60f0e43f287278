/*
 * Lays out a game folder on disk and sets up the global game system for a test. configText()
 * merges a test's own lines into a base configuration, GameFolder writes the configuration it is
 * given to data/mugen.cfg, and BlockScope or RunScope puts a system into Engine::g_system. Both
 * scopes use that one global, so only one of them may live at a time.
 */
#include "support/gamefolder.h"

#include "engine/flow/mgamesystem.h"
#include "engine/support/merrorclipboard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

namespace FlowTest {

namespace {

// Paired by index with c_baseLines in configText(), so a new section must go into both arrays at
// the same place.
const char* const c_sections[] = {"Options", "Rules", "Config", "Video", "Sound", "Misc", "Arcade", "Input",
                                  "P1 Keys", "P2 Keys", "P1 Joystick", "P2 Joystick"};

const char* const c_baseLines[] = {
    "[Options]\nDifficulty = 4\nLife = 100\nTime = 99\nGameSpeed = 0\nTeam.1VS2Life = 200\nTeam.LoseOnKO = 0\n",
    "[Rules]\nGameType = VS\n",
    "[Config]\nGameWidth = 640\nGameHeight = 480\n",
    "[Video]\n",
    "[Sound]\nMasterVolume = 100\nWavVolume = 100\nBGMVolume = 100\n",
    "[Misc]\n",
    "[Arcade]\n",
    "[Input]\nP1.Joystick.type = 0\nP2.Joystick.type = 0\n",
    "[P1 Keys]\nJump = \"w\"\nCrouch = \"s\"\nLeft = \"a\"\nRight = \"d\"\nA = \"f\"\nB = \"g\"\nC = \"h\"\n"
    "X = \"r\"\nY = \"t\"\nZ = \"y\"\nStart = \"u\"\n",
    "[P2 Keys]\nJump = \"Up\"\nCrouch = \"Down\"\nLeft = \"Left\"\nRight = \"Right\"\nA = \"4\"\nB = \"5\"\n"
    "C = \"6\"\nX = \"7\"\nY = \"8\"\nZ = \"9\"\nStart = \"0\"\n",
    "[P1 Joystick]\nJump = \"J1-DPadUp\"\nCrouch = \"J1-DPadDown\"\nLeft = \"J1-DPadLeft\"\nRight = \"J1-DPadRight\"\n"
    "A = \"J1-A\"\nB = \"J1-B\"\nC = \"J1-RB\"\nX = \"J1-X\"\nY = \"J1-Y\"\nZ = \"J1-LB\"\nStart = \"J1-Start\"\n",
    "[P2 Joystick]\nJump = \"J2-DPadUp\"\nCrouch = \"J2-DPadDown\"\nLeft = \"J2-DPadLeft\"\nRight = \"J2-DPadRight\"\n"
    "A = \"J2-A\"\nB = \"J2-B\"\nC = \"J2-RB\"\nX = \"J2-X\"\nY = \"J2-Y\"\nZ = \"J2-LB\"\nStart = \"J2-Start\"\n",
};

// Makes keys comparable whatever their case and spacing: " life =50" and "Life = 100" both give
// "life".
QByteArray keyOf(const QByteArray& line)
{
    return line.left(line.indexOf('=')).trimmed().toLower();
}

// The base section without the lines whose keys the extra lines give again.
QByteArray withoutKeysOf(const QByteArray& base, const QByteArray& extra)
{
    QList<QByteArray> keys;
    for (const QByteArray& line : extra.split('\n')) {
        // Headers and other lines without '=' add no key, so they displace nothing in the base.
        if (line.contains('='))
            keys.append(keyOf(line));
    }
    QByteArray kept;
    for (const QByteArray& line : base.split('\n')) {
        if (!line.isEmpty() && !keys.contains(keyOf(line)))
            kept += line + '\n';
    }
    return kept;
}

} // namespace

GameFolder::GameFolder(const QByteArray& config)
{
    write(QStringLiteral("data/mugen.cfg"), config);
    write(QStringLiteral("mugen.exe"), QByteArray("stand-in"));
    QDir(m_dir.path()).mkpath(QStringLiteral("chars"));
    // Leaves the owner's read and write rights only, so on Unix the file can't be executed.
    QFile::setPermissions(m_dir.filePath(QStringLiteral("mugen.exe")), QFile::ReadOwner | QFile::WriteOwner);
}

QString GameFolder::path() const
{
    return m_dir.path() + QLatin1Char('/');
}

// Creates the folders on the way and replaces an existing file. A file that can't be opened is
// skipped without a report.
void GameFolder::write(const QString& relative, const QByteArray& bytes) const
{
    const QString target = m_dir.filePath(relative);
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile file(target);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

void GameFolder::link(const QString& relative, const QString& target) const
{
    const QString name = m_dir.filePath(relative);
    QDir().mkpath(QFileInfo(name).absolutePath());
    QFile::link(target, name);
}

// An unreadable file and an empty one both give an empty result.
QByteArray GameFolder::read(const QString& relative) const
{
    QFile file(m_dir.filePath(relative));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray configText(const QByteArray& extra)
{
    // The extra lines by section header.
    QList<QByteArray> added;
    for (const char* section : c_sections) {
        QByteArray lines;
        const QByteArray header = QByteArray("[") + section + "]";
        // The extra text is scanned from its start for each section, so a section that appears in
        // it twice has both parts joined.
        QByteArray current;
        for (const QByteArray& line : extra.split('\n')) {
            if (line.startsWith('['))
                current = line;
            else if (!line.isEmpty() && current.compare(header, Qt::CaseInsensitive) == 0)
                lines += line + '\n';
        }
        added.append(lines);
    }
    QByteArray text;
    // With the extra text "[Options]\nLife = 50", the base line "Life = 100" is dropped, the other
    // five settings stay, and "Life = 50" follows them.
    for (int i = 0; i < added.size(); ++i)
        text += withoutKeysOf(c_baseLines[i], added[i]) + added[i] + '\n';
    // Sections the base lacks.
    QByteArray current;
    // Header lines are copied here as well, since no base entry supplies them. Lines of the known
    // sections were merged above and are passed over.
    for (const QByteArray& line : extra.split('\n')) {
        if (line.startsWith('['))
            current = line;
        bool known = false;
        for (const char* section : c_sections)
            known = known || current.compare(QByteArray("[") + section + "]", Qt::CaseInsensitive) == 0;
        if (!known && !line.isEmpty())
            text += line + '\n';
    }
    return text;
}

// Sets up just the block, its folder and its error ring, without the initialize() call that
// RunScope makes. The old pointer is overwritten, so no system may exist yet.
BlockScope::BlockScope(const QString& folder)
{
    Engine::g_system = new Engine::MGameSystem();
    Engine::g_system->gameFolder = folder.toLocal8Bit();
    Engine::g_system->errorRing = Engine::MErrorClipboard::create(32, 1024, true);
}

BlockScope::~BlockScope()
{
    // The variables are released while g_system still points to the block; the pointer is cleared
    // last.
    Engine::g_system->releaseGameVariables();
    delete Engine::g_system;
    Engine::g_system = nullptr;
}

Engine::MGameSystem& BlockScope::block() const
{
    return *Engine::g_system;
}

std::string BlockScope::errors() const
{
    // Holds 32 * 1024 = 32768 characters, the product of the ring's two sizes, and a closing zero.
    // Returning through c_str() cuts off the unused zeros.
    std::string text(32 * 1024 + 1, '\0');
    Engine::g_system->errorRing->dump(-1, &text[0], 32 * 1024);
    return text.c_str();
}

RunScope::RunScope(const QByteArray& config)
    : m_folder(config)
{
    // m_folder is built before this body runs, so the configuration is on disk by now. It is also
    // destroyed after the destructor's body, so the folder is still there during release().
    Engine::MGameSystem::initialize(m_folder.path(), Engine::StartOptions | Engine::StartSoundOff, nullptr);
}

RunScope::~RunScope()
{
    // The pointer may be null by now, and then there is nothing to release.
    if (Engine::g_system)
        Engine::g_system->release();
}

} // namespace FlowTest
