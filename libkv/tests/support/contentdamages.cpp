/*
 * Builds damaged copies of fixture content, each with the error line its loading must give. The
 * files are held in memory as a map from path to bytes: the helpers take an intact character and
 * change one file of it, and contentDamages collects their results and adds the sprite, animation
 * and stage cases itself. Line numbers in the messages are counted in the changed text, so they
 * follow the fixture when it grows or shrinks.
 */
#include "support/contentdamages.h"

#include "support/kvtest.h"

#include <QRegularExpression>

namespace KVTest {

namespace {

const QStringList characterFiles = {QStringLiteral("ryuu.def"), QStringLiteral("ryuu.cmd"), QStringLiteral("ryuu.cns"),
                                    QStringLiteral("ryuu.air"), QStringLiteral("ryuu.sff"), QStringLiteral("ryuu.snd"),
                                    QStringLiteral("ryuu.act")};

// Reads the files anew on each call, so every damage works on its own copy. readFile gives empty
// bytes for a file it cannot open, so a missing one enters the map empty.
QMap<QString, QByteArray> character()
{
    QMap<QString, QByteArray> files;
    for (const QString& name : characterFiles)
        files.insert(QStringLiteral("chars/damaged/") + name, readFile(fixturePath(QStringLiteral("chars/ryuu/") + name)));
    return files;
}

// The 1-based line of the first `marker` in the text after `from`.
int lineOf(const QByteArray& text, const QByteArray& marker, int from = 0)
{
    return int(text.left(text.indexOf(marker, from)).count('\n')) + 1;
}

// The character with a statedef of one controller added to its state file; the message's
// %1 is the line of `lineMarker`.
ContentDamage stateDamage(const char* name, const QByteArray& controller, const char* lineMarker, const QString& message,
                          bool versionLine = false)
{
    ContentDamage d{name, character(), QStringLiteral("damaged/ryuu.def"), message, versionLine};
    QByteArray& cns = d.files[QStringLiteral("chars/damaged/ryuu.cns")];
    // The leading line break keeps the new section header on a line of its own even if the file
    // does not end with one.
    cns += "\n[Statedef 9990]\ntype = S\n\n[State 9990, damaged]\n" + controller;
    // The search starts at the added section, since words like type and trigger1 can occur
    // earlier, as in the statedef's own type line. The marker type is then found one line below
    // the section header, and trigger1 after a type line two below.
    d.message = message.arg(lineOf(cns, lineMarker, cns.indexOf("[State 9990, damaged]")));
    return d;
}

// The character whose DEF lacks the [Files] entry.
ContentDamage missingEntry(const char* key)
{
    // The <def> mark stays in the message; messageFor puts in the path once the run is known.
    ContentDamage d{key, character(), QStringLiteral("damaged/ryuu.def"),
                    QStringLiteral("Missing %1 parameter in <def>").arg(QLatin1String(key))};
    QByteArray& def = d.files[QStringLiteral("chars/damaged/ryuu.def")];
    // Only spaces may stand between key and equals sign, so st does not match st1. The match takes
    // the line break before the entry and leaves the one after it: "a\nst = x\nb" becomes "a\nb".
    const QRegularExpression entry(QStringLiteral("(^|\\n)%1 *=[^\\n]*").arg(QLatin1String(key)));
    // Latin-1 maps each byte to one character and back, so the rest of the file keeps its bytes.
    def = QString::fromLatin1(def).remove(entry).toLatin1();
    return d;
}

} // namespace

std::vector<ContentDamage> contentDamages()
{
    // Grows to 201 ones joined by 200 plus signs, 401 characters in a single trigger.
    QByteArray sum("1");
    for (int i = 0; i < 200; ++i)
        sum += "+1";
    std::vector<ContentDamage> damages = {
        stateDamage("prefix operators", "type = Null\ntrigger1 = " + QByteArray(70, '!') + "1\n", "trigger1",
                    QStringLiteral("Error in ryuu.cns:%1: [State 9990, damaged]: Error parsing trigger1, 1 "
                                   "(Parser stack overflow error)")),
        stateDamage("over-long expression", "type = Null\ntrigger1 = " + sum + "\n", "trigger1",
                    QStringLiteral("Error in ryuu.cns:%1: [State 9990, damaged]: Error parsing trigger1, 1 "
                                   "(Overabundance.)")),
        stateDamage("unknown controller type", "type = Bogus\ntrigger1 = 1\n", "type",
                    QStringLiteral("Error in ryuu.cns:%1: [State 9990, damaged]: Unknown state controller type: Bogus")),
        stateDamage("controller of a later version", "type = Zoom\npos = 1, 2\ntrigger1 = 1\n", "type",
                    QStringLiteral("Error in ryuu.cns:%1: [State 9990, damaged]: Controller not valid for "
                                   "mugenversion of character: Zoom"),
                    true),
    };
    for (const char* key : {"cmd", "cns", "st", "sprite", "anim"})
        damages.push_back(missingEntry(key));

    ContentDamage sprites{"damaged sprites", character(), QStringLiteral("damaged/ryuu.def"),
                          QStringLiteral("Can't read file ryuu.sff: the SFF 2 data is damaged or cut short")};
    // The first 600 bytes stay. The expected message still names SFF 2, so the version must remain
    // readable.
    sprites.files[QStringLiteral("chars/damaged/ryuu.sff")].truncate(600);
    damages.push_back(sprites);

    ContentDamage animations{"damaged animation", character(), QStringLiteral("damaged/ryuu.def"), QString()};
    QByteArray& air = animations.files[QStringLiteral("chars/damaged/ryuu.air")];
    air.replace("[Begin Action 5]\n", "[Begin Action 5]\nClsn2: 1\n  Clsn2[0] = x\n");
    // Set only after the replacement, because the line is that of the bad box in the changed file.
    animations.message = QStringLiteral("Error in ryuu.air:%1: Error in clsn2 in [Begin Action 5] elem 0")
                             .arg(lineOf(air, "  Clsn2[0] = x"));
    damages.push_back(animations);

    QByteArray stage = readFile(fixturePath(QStringLiteral("stages/pacman.def")));
    // Beside its definition, where every game folder finds it.
    stage.replace("stages/pacman.sff", "damaged.sff");
    QByteArray stageSprites = readFile(fixturePath(QStringLiteral("stages/pacman.sff")));
    stageSprites.truncate(5000);
    damages.push_back({"damaged stage sprites",
                       {{QStringLiteral("stages/damaged.def"), stage}, {QStringLiteral("stages/damaged.sff"), stageSprites}},
                       QStringLiteral("stages/damaged.def"),
                       QStringLiteral("Can't read file damaged.sff: the SFF 1.01 data is damaged or cut short")});
    return damages;
}

} // namespace KVTest
