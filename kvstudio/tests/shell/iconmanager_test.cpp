/*
 * Checks how icon set files are read and that the staged sets have a usable image for the icon
 * names the code asks for. Those names are not kept in a list: the tests read the project's source
 * text, pick names out with regular expressions and replace named constants by their text from the
 * headers. Each set's map is then searched for them. The source tree must therefore be present,
 * and a new style of icon lookup needs a new pattern to be covered.
 */
#include "managers/iconmanager.h"
#include "shell/names.h"
#include "support/kvtest.h"

#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(IconSets, IconElementsAtAnyDepthLaterOnesWin)
{
    QTemporaryDir folder;
    const QString path = folder.path() + QStringLiteral("/iconset.xml");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The name "file_open" occurs twice, first nested in a group with a.png and then at the top
    // with b.png, and the later one wins. An icon without a name is filed under the empty key, and
    // elements that are not icons are skipped.
    file.write("<set><group><icon name=\"file_open\" file=\"a.png\"/></group>"
               "<icon name=\"file_open\" file=\"b.png\"/><icon file=\"c.png\"/><other name=\"x\" file=\"y\"/></set>");
    // Closing flushes the text before the loader opens the same file by its path.
    file.close();
    QMap<QString, QString> map;
    // An entry that was there before the call shows that loading adds to the map and does not
    // clear it.
    map.insert(QStringLiteral("kept"), QStringLiteral("k.png"));
    KVS::IconManager::loadIconSet(path, map);
    const QMap<QString, QString> expected = {{QStringLiteral("kept"), QStringLiteral("k.png")},
                                             {QLatin1String(KVS::Names::fileOpen), QStringLiteral("b.png")},
                                             {QString(), QStringLiteral("c.png")}};
    EXPECT_EQ(map, expected);

    // A file that does not exist leaves the map as it was.
    KVS::IconManager::loadIconSet(folder.path() + QStringLiteral("/absent.xml"), map);
    EXPECT_EQ(map, expected);
}

TEST(IconSets, NoCurrentSetGivesEmptyIcons)
{
    // Applying an unknown name leaves no set current. Lookups then return null icons, from a
    // manager object and from the static call alike.
    KVS::IconManager::apply(QStringLiteral("no such set"));
    EXPECT_TRUE(KVS::IconManager::current().isEmpty());
    KVS::IconManager manager;
    EXPECT_TRUE(manager.icon(QLatin1String(KVS::Names::fileOpen)).isNull());
    EXPECT_TRUE(KVS::IconManager::globalIcon(QLatin1String(KVS::Names::fileOpen)).isNull());
}

} // namespace

namespace {

TEST(IconSets, StagedSetsHaveEveryImageTheyName)
{
    for (const char* name : {"Nuvola", "Flat-Dark", "Flat-Light"}) {
        // Adds the set's name to failure messages, which would otherwise not say which set was at
        // fault.
        SCOPED_TRACE(name);
        const QString set = KVTest::stagePath(QStringLiteral("Resources/iconsets/")) + QLatin1String(name);
        QMap<QString, QString> map;
        KVS::IconManager::loadIconSet(set + QStringLiteral("/iconset.xml"), map);
        // An empty map would let the loop below pass without checking a single image.
        ASSERT_FALSE(map.isEmpty());
        EXPECT_EQ(map.value(QLatin1String(KVS::Names::fileOpen)), QStringLiteral("document-open.png"));
        // File names are relative to the set's folder. Loading the image catches a file that is
        // missing as well as one that cannot be decoded.
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            EXPECT_FALSE(QImage(set + QLatin1Char('/') + it.value()).isNull()) << qPrintable(it.key());
    }
}

} // namespace

namespace {

// The constants of a names header: name → text.
QMap<QString, QString> nameConstants(const QString& header, const QString& scope)
{
    QMap<QString, QString> constants;
    const QString text = QString::fromUtf8(KVTest::readFile(KVTest::sourcePath(header)));
    // Takes the identifier and its quoted text from a declaration such as: constexpr char
    // fileOpen[] = "file_open". Constants with empty text do not match.
    QRegularExpressionMatchIterator it =
        QRegularExpression(QStringLiteral("constexpr char (\\w+)\\[\\] = \"([^\"]+)\"")).globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        // The scope is put in front so that the key reads as the constant is written at its point
        // of use: KVS::Names::fileOpen leads to "file_open".
        constants.insert(scope + match.captured(1), match.captured(2));
    }
    return constants;
}

// Every icon name the program's sources look up through the interface or an icon manager:
// literal names, named constants, the names handed to the helpers that look them up, and
// the names of the actions the editors make.
QSet<QString> iconNamesOfTheCode()
{
    QMap<QString, QString> constants = nameConstants(QStringLiteral("kvstudio/src/shell/names.h"), QStringLiteral("KVS::Names::"));
    // The two scopes differ, so joining the maps cannot make keys clash, even where both headers
    // use the same identifier.
    constants.unite(nameConstants(QStringLiteral("libkv/src/kv/core/names.h"), QStringLiteral("KV::Names::")));
    struct Lookup {
        // A file name ending, or empty for every file.
        const char* file;
        // The first capture group has to hold the icon name or the constant that stands for it;
        // the walk below reads no other group.
        const char* pattern;
    };
    // A pattern tied to one file would be too loose elsewhere. One of them, for example, takes any
    // word returned as a string literal, which is an icon name in that file but could be anything
    // in another. The order of the rows does not matter, since the results go into a set.
    const Lookup lookups[] = {
        {"", R"re(\bicon\((?:QStringLiteral|QLatin1String)\("([^"]+)"\))re"},
        {"", R"re(\bicon\(QLatin1String\((KVS?::Names::\w+)\)\))re"},
        {"", R"re(setDialogIcon\(\*this, "([^"]+)"\))re"},
        {"", R"re(itemsDialog\([^,]+, "([^"]+)")re"},
        {"", R"re(ProjImportDlg\(iface, "([^"]+)"\))re"},
        {"", R"re(new (?:DelGrp|ExpDlg|SaveItem)\([^;]*"([^"]+)"\))re"},
        {"project/parentproject.cpp", R"re(QStringLiteral\("(icon_\w+)"\))re"},
        {"project/messageicon.cpp", R"re(Names\{"(\w+)")re"},
        {"shell/einterface_bottom.cpp", R"re(QStringLiteral\("(error|ok|warning)"\))re"},
        {"document/mcodedocument.cpp", R"re(return QStringLiteral\("(\w+)"\))re"},
        {"document/mcodedocument.cpp", R"re("(st_\w)")re"},
        {"plugin/mengine.cpp", R"re(case ToolIcon:[^;]*QStringLiteral\("(\w+)"\))re"},
        {"codeeditors/mcontrollerswidget.cpp", R"re(\{"(st_sctrl_\w+)", \d+, SLOT)re"},
        {"editor/codeworkspace.cpp", R"re(\{"(code_snippet_\w+)", \d+, SLOT)re"},
        {"dialogs/scripted.cpp", R"re(\{"(script_\w+)", \d+, SLOT)re"},
        // Actions take the icon of their name: the rows of the action tables and the
        // actions made one by one.
        {"", R"re(\{\s*(?:\w+::)*(?:InMenu|ControlOnly|ActionOnly)\s*,\s*"(\w+)")re"},
        {"", R"re(\{\s*"(\w+)",\s*\d+\s*,\s*(?:true|false))re"},
        {"", R"re(action\(\w+, QStringLiteral\("(\w+)"\))re"},
    };
    QSet<QString> names;
    for (const char* root : {"libkv/src", "kvstudio/src", "engines/mugen/src", "extensions/zip/src"}) {
        QDirIterator files(KVTest::sourcePath(QLatin1String(root)), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                           QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            const QString text = QString::fromUtf8(KVTest::readFile(path));
            for (const Lookup& lookup : lookups) {
                // Any path ends with an empty string, so rows without a file name apply to every
                // file.
                if (!path.endsWith(QLatin1String(lookup.file)))
                    continue;
                QRegularExpressionMatchIterator it = QRegularExpression(QLatin1String(lookup.pattern)).globalMatch(text);
                while (it.hasNext()) {
                    const QString name = it.next().captured(1);
                    // A captured constant is swapped for its text. A literal name is not a key of
                    // the map, so the lookup falls back to the name itself.
                    names.insert(constants.value(name, name));
                }
            }
        }
    }
    // The file commands a file editor declares under its prefix; binary files have no UTF-8 save.
    QDirIterator editors(KVTest::sourcePath(QStringLiteral("engines/mugen/src")), {QStringLiteral("*.cpp")}, QDir::Files,
                         QDirIterator::Subdirectories);
    // Excluding semicolons keeps a match inside one statement. The first group is the prefix, and
    // the whole call is matched as well because its other arguments are examined below.
    const QRegularExpression declaration(QStringLiteral(R"re(declareFileActions\([^;]*?"\w+", "(\w+)", \d+[^;]*\);)re"));
    while (editors.hasNext()) {
        QRegularExpressionMatchIterator it = declaration.globalMatch(QString::fromUtf8(KVTest::readFile(editors.next())));
        while (it.hasNext()) {
            const QRegularExpressionMatch match = it.next();
            // Builds the command names from the prefix: "anim" gives "anim_new", "anim_open" and
            // so on up to "anim_saveas_utf8". The last is left out when the call mentions
            // BinaryFiles. The suffix becomes a std::string for the comparison, since comparing
            // two plain character pointers would compare addresses.
            for (const char* suffix : {"_new", "_open", "_save", "_saveas", "_saveas_utf8"})
                if (!match.captured(0).contains(QLatin1String("BinaryFiles")) || std::string(suffix) != "_saveas_utf8")
                    names.insert(match.captured(1) + QLatin1String(suffix));
        }
    }
    return names;
}

TEST(IconSets, EverySetHasEveryIconTheCodeAsksFor)
{
    // Collected once and used for all three sets, because the walk reads the whole source tree.
    const QSet<QString> names = iconNamesOfTheCode();
    // The walk must still see the lookups it was written for.
    for (const char* known : {"icon_folder", "icon_code", "icon_file", "st_s", "st_command", "code_goto", "snd_resample",
                              "information", "tool_export_html", "anim_export", "snd_delete_grp", "spr_rename_grp",
                              "view_calculator", "file_run", "anim_play", "bgs_play", "snd_tool_zoom",
                              "view_rulers", "st_sctrl_new", "st_sctrl_delete", "code_snippet_new", "script_translate",
                              "anim_saveas_utf8", "spr_saveas"})
        EXPECT_TRUE(names.contains(QLatin1String(known))) << known;
    for (const char* set : {"Nuvola", "Flat-Dark", "Flat-Light"}) {
        SCOPED_TRACE(set);
        const QString folder = KVTest::stagePath(QStringLiteral("Resources/iconsets/")) + QLatin1String(set);
        QMap<QString, QString> map;
        KVS::IconManager::loadIconSet(folder + QStringLiteral("/iconset.xml"), map);
        for (const QString& name : names) {
            // A name missing from the map gives an empty string, which is the failure reported
            // next.
            const QString file = map.value(name);
            EXPECT_FALSE(file.isEmpty()) << qPrintable(name);
            // Without a file name the path would be the folder itself, so the image check is
            // skipped and a missing name is reported once instead of twice.
            if (!file.isEmpty())
                EXPECT_FALSE(QImage(folder + QLatin1Char('/') + file).isNull()) << qPrintable(name);
        }
    }
}

} // namespace
