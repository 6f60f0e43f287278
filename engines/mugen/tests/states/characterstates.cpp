/*
 * Compiles a character's state files with the engine's own parser, keeps what the parser reports,
 * and reads the lists and shortens the texts such results can be compared with.
 * compileCharacterStates takes the version, coordinates and command names from the definition into
 * one Context, then parses each named state file into one shared map. Messages arrive through the
 * global error hook and gather in s_messages, so two compilations must not overlap.
 */
#include "states/characterstates.h"

#include "states/statetestsupport.h"

#include "engine/platform/mfile.h"
#include "engine/platform/mtextfile.h"
#include "engine/states/mstatebindings.h"
#include "engine/states/mstatedef.h"
#include "engine/support/version.h"

#include "support/kvtest.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace StateTest {

namespace {

// The hook passes only the text, so the list it appends to has to live at file scope; each
// compilation clears it first.
std::vector<std::string> s_messages;

void collect(const char* text) { s_messages.emplace_back(text); }

// Opens the file a definition names, beside the definition, else under the content's data/;
// the emulator's file layer finds names ignoring case and legacy code pages.
bool loadNamed(Engine::MTextFile& text, const QString& folder, const std::string& name, std::string* found = nullptr)
{
    std::string relative = name;
    while (!relative.empty() && (relative.back() == ' ' || relative.back() == '\t'))
        relative.pop_back();
    // The definition's own folder is tried first, so a character's file wins over one of the same
    // name in data. A file that opens but does not load also moves on to the next folder.
    for (const QString& base : {folder, KVTest::fixturePath("data")}) {
        const std::string path = base.toLocal8Bit().toStdString() + "/" + relative;
        Engine::MFile file;
        if (file.open(path.c_str(), "r") && text.load(file, 2)) {
            if (found)
                *found = path;
            return true;
        }
    }
    return false;
}

bool loadText(Engine::MTextFile& text, const QString& path)
{
    Engine::MFile file;
    return file.open(path.toLocal8Bit().constData(), "r") && text.load(file, 2);
}

// Selects the section on each call, so callers need not restore it; a missing key gives an empty
// string.
std::string fileValue(Engine::MTextFile& def, const char* key)
{
    def.selectSection("Files");
    const char* value = def.parameterValue(key);
    return value ? value : "";
}

void readCommands(Engine::MTextFile& cmd, Context& context)
{
    cmd.setCurrentSection(-1);
    while (cmd.nextSection("command")) {
        char name[256];
        if (cmd.parameterValueAsQuotedString("name", name, sizeof name, false))
            context.commands.emplace_back(name);
    }
}

} // namespace

std::vector<std::string> characterDefinitions()
{
    std::vector<std::string> defs;
    for (const QString& root : {KVTest::fixturePath("chars"), KVTest::corpusPath("chars")}) {
        QStringList found;
        QDirIterator it(root, {"*.def"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            Engine::MTextFile def;
            if (!loadText(def, path) || !def.selectSection("Files") || !def.parameterValue("cmd"))
                continue;
            found << path;
        }
        // Directory iteration promises no order, so each root's finds are sorted to keep the
        // result the same between runs.
        found.sort();
        for (const QString& path : qAsConst(found))
            defs.push_back(path.toStdString());
    }
    return defs;
}

CharacterStates compileCharacterStates(const std::string& defPath)
{
    CharacterStates result;
    result.defPath = defPath;
    s_messages.clear();
    Engine::g_stateBindings.error = collect;
    const QString folder = QFileInfo(QString::fromStdString(defPath)).absolutePath();
    Engine::MTextFile def;
    Context context(0);
    if (!loadText(def, QString::fromStdString(defPath)) || !def.selectSection("Info")) {
        result.compiled = false;
        return result;
    }
    context.version = Engine::parseVersion(def.parameterValue("mugenversion"));
    context.versionDate = Engine::parseVersionDate(def.parameterValue("versiondate"));
    int width = 320;
    int height = 240;
    def.parameterVariadicValue("localcoord", "%i,%i", &width, &height);
    // Sizes below 1 become 1: a localcoord of 0,240 gives 1 by 240.
    context.coordinateWidth = width < 1 ? 1 : width;
    context.coordinateHeight = height < 1 ? 1 : height;
    const std::string cmdName = fileValue(def, "cmd");
    Engine::MTextFile cmd;
    // The names must be in the context before any state file is parsed. A cmd file that can't be
    // read is reported by the loop below, where the same name comes up again as a state file.
    if (loadNamed(cmd, folder, cmdName))
        readCommands(cmd, context);
    std::vector<std::string> stateFiles = {fileValue(def, "st")};
    for (int i = 0; i < 10; ++i)
        stateFiles.push_back(fileValue(def, ("st" + std::to_string(i)).c_str()));
    stateFiles.push_back(cmdName);
    stateFiles.push_back(fileValue(def, "stcommon"));
    auto map = std::make_unique<Engine::MStateDefMap>(16, 0);
    for (const std::string& name : stateFiles) {
        if (name.empty())
            continue;
        Engine::MTextFile text;
        // Marks where this file's messages begin: with 3 before and 5 after parsing, the file gets
        // the last 2. An unreadable file gets no entry in files, and the loop goes on to the rest.
        const std::size_t before = s_messages.size();
        std::string path;
        if (!loadNamed(text, folder, name, &path)) {
            s_messages.push_back("Can't read file " + name + "\n");
            result.compiled = false;
            continue;
        }
        if (!Engine::parseStateDefs(&context, map.get(), &text, name.c_str()))
            result.compiled = false;
        result.files.push_back({path, {s_messages.begin() + long(before), s_messages.end()}});
    }
    result.statedefs = map->count();
    result.expressions = context.compiledExpressions;
    // Used slots can lie anywhere up to the capacity, so each is tested rather than stopping at
    // count().
    for (unsigned i = 0; i < map->capacity(); ++i) {
        if (map->slotAt(int(i))->used)
            map->itemAt(int(i))->destroy();
    }
    result.messages = s_messages;
    Engine::g_stateBindings.error = nullptr;
    return result;
}

// A multiset, so a key listed twice counts twice.
std::multiset<std::string> listedKeys(const char* dataFile, int keyFields)
{
    std::multiset<std::string> keys;
    QFile file(KVTest::sourcePath(QStringLiteral("engines/mugen/tests/states/data/") + QLatin1String(dataFile)));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << dataFile;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.startsWith('#') || line.trimmed().isEmpty())
            continue;
        const QStringList parts = line.split(" | ");
        // With keyFields 2, "a | b | why" splits into 3 parts and gives the key "a | b"; "a | b"
        // alone fails the test, yet its key is still added.
        EXPECT_GT(parts.size(), keyFields) << "no reason given for " << line.toStdString();
        keys.insert(parts.mid(0, keyFields).join(" | ").toStdString());
    }
    return keys;
}

std::string fixtureRelativeName(const std::string& path)
{
    const std::string marker = "/fixtures/";
    const std::size_t at = path.find(marker);
    return at == std::string::npos ? path : path.substr(at + marker.size());
}

// Newlines turn into spaces before the trimming, so a final newline goes too: "a\nb\n" gives "a
// b".
std::string oneLine(std::string text)
{
    for (char& c : text) {
        if (c == '\n')
            c = ' ';
    }
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

} // namespace StateTest
