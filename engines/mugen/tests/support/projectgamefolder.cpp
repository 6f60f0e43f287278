/*
 * Assembles a playable folder for one character by linking fixture content into a temporary game
 * folder, so nothing large is copied.
 */
#include "support/projectgamefolder.h"

#include "support/kvtest.h"

#include <QDir>
#include <QFileInfo>

ProjectGameFolder::ProjectGameFolder(const QString& setRoot, const QString& definition)
    : FlowTest::GameFolder(FlowTest::configText("[Options]\nmotif = data/3S/system.def\n[Config]\nGameWidth = 320\n"
                                                "GameHeight = 240\n[Debug]\nStartStage = stages/pacman.def\n"))
    , m_definition(definition)
{
    const QString content = KVTest::fixturePath({});
    // Takes the first path part: "DC/Nightwing/Nightwing.def" links chars/DC as a whole, which
    // keeps files shared between its subfolders reachable.
    const QString top = QStringLiteral("chars/") + definition.section(QLatin1Char('/'), 0, 0);
    link(top, setRoot + QLatin1Char('/') + top);
    for (const char* entry : {"stages/pacman.def", "stages/pacman.sff", "font", "data/3S"})
        link(QString::fromLatin1(entry), content + QLatin1Char('/') + QLatin1String(entry));
    // The data files are linked one by one because data/ is already a real folder here, holding
    // the written mugen.cfg.
    for (const QFileInfo& file : QDir(content + QStringLiteral("/data")).entryInfoList(QDir::Files))
        link(QStringLiteral("data/") + file.fileName(), file.absoluteFilePath());
}

QString ProjectGameFolder::characterDef() const
{
    return path() + QStringLiteral("/chars/") + m_definition;
}
