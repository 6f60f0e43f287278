#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

#include <vector>

namespace KVTest {

// One damage to a copy of fixture content, and the one error line its failed start must give:
// the file, the line where there is one, and what is wrong.
struct ContentDamage
{
    const char* name;
    // The files of the damaged copy by their path below a game folder: the whole character
    // "chars/damaged/" (from chars/ryuu) or the stage "stages/damaged.def" with its sprites.
    QMap<QString, QByteArray> files;
    // What the run starts: "damaged/ryuu.def" for the character, "stages/damaged.def".
    QString start;
    QString message;
    // Whether "Character mugenversion is older than this version" follows: only where the
    // character's version decides the failure.
    bool versionLine = false;

    bool isStage() const { return start.startsWith(QLatin1String("stages/")); }
    // The message with "<def>" replaced by the path the run gives the character's DEF.
    QString messageFor(const QString& definition) const
    {
        return QString(message).replace(QLatin1String("<def>"), definition);
    }
};

// The damages of the failed-load table: too many prefix operators, an over-long expression,
// an unknown controller type, each required [Files] entry missing, damaged sprites and
// animations, a damaged stage sprite file and a controller the character's version refuses.
std::vector<ContentDamage> contentDamages();

} // namespace KVTest
