#include "support/projectgamefolder.h"

#include "support/kvtest.h"

#include <QDir>
#include <QFileInfo>

ProjectGameFolder::ProjectGameFolder()
    : FlowTest::GameFolder(FlowTest::configText("[Options]\nmotif = data/3S/system.def\n[Config]\nGameWidth = 320\n"
                                                "GameHeight = 240\n[Debug]\nStartStage = stages/pacman.def\n"))
{
    const QString content = KVTest::fixturePath({});
    for (const char* entry : {"chars/ryuu", "stages/pacman.def", "stages/pacman.sff", "font", "data/3S"})
        link(QString::fromLatin1(entry), content + QLatin1Char('/') + QLatin1String(entry));
    for (const QFileInfo& file : QDir(content + QStringLiteral("/data")).entryInfoList(QDir::Files))
        link(QStringLiteral("data/") + file.fileName(), file.absoluteFilePath());
}

QString ProjectGameFolder::characterDef() const
{
    return path() + QStringLiteral("/chars/ryuu/ryuu.def");
}
