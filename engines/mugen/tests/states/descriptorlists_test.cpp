// The triggers and controllers the emulator compiles against those the syntax descriptor
// gives the checker, both ways and at each version gate: a name one side knows and the other
// does not, or a gate where only one side speaks, fails here.
#include "states/statetestsupport.h"

#include "support/enginedocument.h"
#include "support/fixturefiles.h"

#include "engine/platform/mfile.h"
#include "engine/platform/mtextfile.h"
#include "engine/states/expressioncompiler.h"
#include "engine/states/mstatedef.h"
#include "engine/states/statecontroller.h"
#include "engine/states/triggertables.h"

#include "support/kvtest.h"

#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using StateTest::Capture;

// One version on both sides: the character's "mugenversion" and the checker's document.
struct Gate
{
    const char* word; // the descriptor's minver, empty for none
    unsigned character;
    quint32 document;
};

const Gate gates[] = {
    {"", 0x00020000u, 0x01000000u},
    {"1.0", 0x01000000u, 0x02000000u},
    {"1.1", 0x01010000u, 0x03000000u},
    {"vel0.1.0", 0xE0000100u, 0x04008000u},
};

int gateIndex(const std::string& word)
{
    for (int i = 0; i < 4; ++i) {
        if (word == gates[i].word)
            return i;
    }
    ADD_FAILURE() << "no gate of version " << word;
    return 0;
}

int gateOfVersion(unsigned version)
{
    int found = 0;
    for (int i = 0; i < 4; ++i) {
        if (version >= gates[i].character)
            found = i;
    }
    return found;
}

std::string lower(std::string text)
{
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

struct DescriptorTrigger
{
    std::string name;
    std::string form;
    std::string minver;
    std::string firstWord;
};

// What the descriptor says of triggers, their constants and the state files' controllers.
struct Descriptor
{
    std::vector<DescriptorTrigger> triggers;
    std::map<std::string, std::vector<std::string>> consts;
    std::map<std::string, std::string> controllers; // lower-cased name -> minver
    std::set<std::string> stateKeys;                // lower-cased, of every state controller
    std::string assertSpecialFlags;                 // the list of AssertSpecial's "flag"

    Descriptor()
    {
        QFile file(KVTest::sourcePath(QStringLiteral("engines/mugen/syntax.xml")));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&file);
        QString fileType;
        QString constsOf;
        std::string block;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            const QXmlStreamAttributes a = xml.attributes();
            const auto text = [&](const char* name) { return a.value(QLatin1String(name)).toString().toStdString(); };
            const QStringRef element = xml.name();
            if (element == QLatin1String("file")) {
                fileType = a.value(QLatin1String("type")).toString();
            } else if (element == QLatin1String("block") && fileType == QLatin1String("state")) {
                const std::string type = text("type");
                block = type;
                if (type.compare(0, 6, "State>") == 0)
                    controllers[lower(type.substr(6, type.find(':') - 6))] = text("minver");
            } else if (element == QLatin1String("param") && fileType == QLatin1String("state")) {
                stateKeys.insert(lower(text("name")));
                if (block == "State>AssertSpecial" && text("name") == "flag")
                    assertSpecialFlags = text("list");
            } else if (element == QLatin1String("trigger")) {
                const std::string list = text("list");
                triggers.push_back({text("name"), text("type"), text("minver"), list.substr(0, list.find(','))});
            } else if (element == QLatin1String("consts")) {
                constsOf = a.value(QLatin1String("name")).toString();
            } else if (element == QLatin1String("const")) {
                consts[constsOf.toStdString()].push_back(text("name"));
            }
        }
        EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    }

    const DescriptorTrigger* trigger(const std::string& lowerName) const
    {
        for (const DescriptorTrigger& t : triggers) {
            if (lower(t.name) == lowerName)
                return &t;
        }
        return nullptr;
    }
};

const Descriptor& descriptor()
{
    static const Descriptor d;
    return d;
}

// The trigger written in its descriptor form, as a trigger line would use it.
std::string usage(const DescriptorTrigger& t)
{
    std::string name = t.name;
    if (!name.empty() && name.back() == '*')
        name.replace(name.size() - 1, 1, "12");
    const std::map<std::string, std::string> forms = {
        {"none", ""},
        {"expopt", ""},
        {"nilexp", ""},
        {"exp", "(1)"},
        {"exp2", "(2, 8)"},
        {"exp3", "(1, 1, 1)"},
        {"opint", " = 1"},
        {"opint2", " = 2, 1"},
        {"opstr", " = \"x\""},
        {"valueeq", " = " + t.firstWord},
        {"keyword", " " + t.firstWord},
        {"hitattr", " = SCA, NA"},
        {"expword", "(1) " + t.firstWord},
    };
    if (t.form == "const") {
        const std::string& first = descriptor().consts.at(t.name).front();
        // The stage's texts are compared with a text.
        return name + "(" + first + ")" + (first.compare(0, 5, "info.") == 0 ? " = \"x\"" : "");
    }
    const auto form = forms.find(t.form);
    EXPECT_NE(form, forms.end()) << t.name << " has the form " << t.form;
    return name + (form == forms.end() ? std::string() : form->second);
}

// The emulator's compile of an expression at the version: whether it compiled whole, and
// its messages.
bool emulatorCompiles(const std::string& text, unsigned version, std::string& messages)
{
    Capture capture;
    StateTest::Context info(version);
    info.commands = {"x"};
    Engine::MInstructionScope scope = Engine::MInstructionScope::ofInt(-1);
    const char* stop = nullptr;
    const bool compiled = Engine::parseExpressionScope(&info, text.c_str(), scope, &stop, Engine::ExpressionAny);
    if (compiled)
        scope.destroy();
    messages = capture.errors();
    return compiled && stop && *stop == 0;
}

// The checker's messages of one type on a state file at the document version.
QStringList checkerMessages(const std::string& text, quint32 version, KV::Message::Type type = KV::Message::Error)
{
    EngineDocument document(MCodeFile::StateFile);
    document.setVersion(version);
    document.fromString(QString::fromStdString(text));
    QStringList messages;
    KV::Messages* list = document.fileMessages();
    for (int i = 0, n = list->count(KV::Message::All); i < n; ++i) {
        const KV::Message m = list->at(unsigned(i), KV::Message::All);
        if (m.type == type)
            messages << m.text;
    }
    return messages;
}

QStringList checkerErrors(const std::string& text, quint32 version)
{
    return checkerMessages(text, version);
}

// Every trigger of the descriptor compiles in the emulator, which names the version exactly
// below the descriptor's minver; the checker refuses it exactly there.
TEST(DescriptorLists, EveryDescriptorTriggerCompilesFromItsGate)
{
    for (const DescriptorTrigger& t : descriptor().triggers) {
        const std::string text = usage(t);
        const int gate = gateIndex(t.minver);
        for (int g = 0; g < 4; ++g) {
            SCOPED_TRACE(text + " at " + std::to_string(g));
            std::string messages;
            EXPECT_TRUE(emulatorCompiles(text, gates[g].character, messages)) << messages;
            const bool named = messages.find("Trigger not valid for mugenversion") != std::string::npos;
            EXPECT_EQ(named, g < gate) << messages;
            const QStringList errors = checkerErrors("[Statedef 200]\n[State 200, 1]\ntype = Null\ntrigger1 = " + text + "\n",
                                                     gates[g].document);
            EXPECT_EQ(!errors.isEmpty(), g < gate) << errors.join(QLatin1Char('|')).toStdString();
        }
    }
}

// Every name of the emulator's catalogue stands in the descriptor with the emulator's gate.
TEST(DescriptorLists, EveryCatalogueTriggerIsInTheDescriptor)
{
    int count = 0;
    const Engine::MTriggerName* names = Engine::triggerNames(count);
    for (int i = 0; i < count; ++i) {
        const DescriptorTrigger* t = descriptor().trigger(names[i].name);
        ASSERT_TRUE(t) << names[i].name << " is not in the descriptor";
        EXPECT_EQ(gateIndex(t->minver), gateOfVersion(names[i].gate)) << names[i].name;
    }
    const Engine::MTriggerPrefix* prefixes = Engine::triggerPrefixes(count);
    for (int i = 0; i < count; ++i) {
        const DescriptorTrigger* t = descriptor().trigger(prefixes[i].prefix);
        ASSERT_TRUE(t) << prefixes[i].prefix << " is not in the descriptor";
        EXPECT_EQ(t->minver, "") << prefixes[i].prefix;
    }
}

std::set<std::string> lowered(const std::vector<std::string>& names)
{
    std::set<std::string> out;
    for (const std::string& name : names)
        out.insert(lower(name));
    return out;
}

// The constant and hit-variable names are the emulator's rows; the stage texts compile.
TEST(DescriptorLists, TriggerConstantsAreTheEmulatorsRows)
{
    std::set<std::string> constants;
    for (int i = 0; i < Engine::constantCount(); ++i)
        constants.insert(Engine::constant(i).name);
    EXPECT_EQ(lowered(descriptor().consts.at("Const")), constants);
    std::set<std::string> hitVars;
    for (int i = 0; i < Engine::hitVarCount(); ++i)
        hitVars.insert(Engine::hitVar(i).name);
    EXPECT_EQ(lowered(descriptor().consts.at("GetHitVar")), hitVars);
    for (const char* trigger : {"StageVar", "StageInfo"}) {
        for (const std::string& name : descriptor().consts.at(trigger)) {
            const std::string text = std::string(trigger) + "(" + name + ") = \"x\"";
            std::string messages;
            EXPECT_TRUE(emulatorCompiles(text, 0xE0000100u, messages)) << text << "\n" << messages;
        }
    }
}

// The emulator's parse of one controller of the type at the version, with more key lines:
// its messages.
std::string controllerMessages(const std::string& type, unsigned version, const std::string& keys = {})
{
    Capture capture;
    StateTest::Context info(version);
    info.kind = Engine::MExecContextInfo::KindCharacter;
    Engine::MStateDefMap map(1, 0);
    std::string bytes = "[Statedef 200]\n[State 200, c]\ntype = " + type + "\ntrigger1 = 1\n" + keys;
    Engine::MFile file;
    file.open(&bytes[0], bytes.size(), false);
    Engine::MTextFile text;
    text.load(file, 0);
    try {
        Engine::parseStateDefs(&info, &map, &text, "test.cns");
    } catch (const char*) {
        // VarRangeSet without its value ends the run after its message.
    }
    for (unsigned i = 0; i < map.capacity(); ++i) {
        if (map.slotAt(int(i))->used)
            map.itemAt(int(i))->destroy();
    }
    return capture.errors();
}

// Every controller name of either side is a known type of the other, refused by both exactly
// below its gate.
TEST(DescriptorLists, ControllersAreTheSameOnBothSidesAtEachGate)
{
    std::set<std::string> names;
    for (int i = 0; Engine::controllerName(i); ++i)
        names.insert(Engine::controllerName(i));
    for (const auto& entry : descriptor().controllers)
        names.insert(entry.first);
    for (const std::string& name : names) {
        const int id = Engine::controllerTypeId(name.c_str());
        EXPECT_NE(id, Engine::CtrlUnknown) << name << " is no type of the emulator";
        const auto described = descriptor().controllers.find(name);
        // Null is the checker's own word.
        EXPECT_TRUE(described != descriptor().controllers.end() || name == "null") << name << " is not in the descriptor";
        const int gate = gateOfVersion(Engine::controllerGate(id));
        if (described != descriptor().controllers.end())
            EXPECT_EQ(gateIndex(described->second), gate) << name;
        for (int g = 0; g < 4; ++g) {
            SCOPED_TRACE(name + " at " + std::to_string(g));
            const std::string messages = controllerMessages(name, gates[g].character);
            EXPECT_EQ(messages.find("Controller not valid for mugenversion") != std::string::npos, g < gate) << messages;
            const QStringList errors =
                checkerErrors("[Statedef 200]\n[State 200, 1]\ntype = " + name + "\n", gates[g].document);
            EXPECT_FALSE(errors.join(QLatin1Char('|')).contains(QLatin1String("Unknown state controller type")));
            EXPECT_EQ(errors.join(QLatin1Char('|')).contains(QLatin1String("invalid for the current project version")),
                      g < gate)
                << errors.join(QLatin1Char('|')).toStdString();
        }
    }
}

// The key lines without which the emulator refuses a controller of the type.
std::string requiredKeys(const std::string& type)
{
    static const std::map<std::string, std::string> keys = {
        {"varset", "v = 1\nvalue = 1\n"},
        {"varadd", "v = 1\nvalue = 1\n"},
        {"parentvarset", "v = 1\nvalue = 1\n"},
        {"parentvaradd", "v = 1\nvalue = 1\n"},
        {"varrandom", "v = 1\n"},
        {"hitby", "value = SCA\n"},
        {"nothitby", "value = SCA\n"},
        {"stopsnd", "channel = 1\n"},
        {"sndpan", "channel = 1\n"},
        {"remappal", "dest = 1, 1\n"},
        {"assertspecial", "flag = intro\n"},
        {"zoom", "pos = 0, 0\n"},
        {"displaytoclipboard", "text = \"x\"\n"},
        {"appendtoclipboard", "text = \"x\"\n"},
        {"reversaldef", "reversal.attr = SCA, NA\n"},
        {"modifybg", "id = 1\n"},
    };
    static const std::set<std::string> valued = {
        "changestate", "selfstate", "lifeset", "powerset", "poweradd", "ctrlset", "attackdist", "playerpush",
        "hitadd", "lifeadd", "changeanim", "changeanim2", "targetstate", "targetpoweradd", "targetlifeadd",
        "attackmulset", "defencemulset", "varrangeset"};
    const auto found = keys.find(type);
    if (found != keys.end())
        return found->second;
    return valued.count(type) ? "value = 1\n" : "";
}

// The keys content writes in its controllers: every key of a [State] section of the
// fixture sets' state and command files, lower-cased.
std::set<std::string> contentControllerKeys()
{
    std::set<std::string> keys;
    for (const std::string& path : EngineTest::fixtureFiles({"*.cns", "*.st", "*.cmd"})) {
        const QByteArray bytes = KVTest::readFile(QString::fromStdString(path));
        bool inState = false;
        for (const QByteArray& raw : bytes.split('\n')) {
            const QByteArray line = raw.trimmed();
            if (line.startsWith('[')) {
                inState = line.mid(1).trimmed().toLower().startsWith("state ");
                continue;
            }
            const int equal = line.indexOf('=');
            const QByteArray key = line.left(equal).trimmed().toLower();
            const bool word = !key.isEmpty() && std::isalpha(static_cast<unsigned char>(key[0])) &&
                              std::all_of(key.begin(), key.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_'; });
            if (inState && equal > 0 && word)
                keys.insert(key.toStdString());
        }
    }
    return keys;
}

// The keys of a controller of the type that the checker calls unknown.
std::vector<std::string> keysUnknownToTheChecker(const std::string& type, const std::string& required,
                                                 const std::set<std::string>& keys)
{
    std::string text = "[Statedef 200]\n[State 200, 1]\ntype = " + type + "\n" + required;
    for (const std::string& key : keys)
        text += key + " = 1\n";
    static const QRegularExpression unknown(QStringLiteral("^Unknown parameter '([^']*)'"));
    std::vector<std::string> found;
    for (const QString& warning : checkerMessages(text, gates[3].document, KV::Message::Warning)) {
        const QRegularExpressionMatch match = unknown.match(warning);
        if (match.hasMatch())
            found.push_back(lower(match.captured(1).toStdString()));
    }
    return found;
}

// Of the keys, those the emulator reads in a controller of the type: given a value that is
// no expression, a key that is read makes the emulator refuse the controller. The keys are
// tried in halves, so that a few parses find the few keys read among many.
void readKeys(const std::string& type, const std::string& required, const std::vector<std::string>& keys,
              std::vector<std::string>& read)
{
    std::string lines = required;
    for (const std::string& key : keys)
        lines += key + " = (\n";
    if (keys.empty() || controllerMessages(type, gates[3].character, lines).empty())
        return;
    if (keys.size() == 1) {
        read.push_back(keys.front());
        return;
    }
    const auto half = keys.begin() + std::ptrdiff_t(keys.size() / 2);
    readKeys(type, required, {keys.begin(), half}, read);
    readKeys(type, required, {half, keys.end()}, read);
}

// A key the emulator reads in a controller is one the checker knows there: content that the
// emulator plays as written is never told that a key of it is unknown. The keys tried are
// those content writes and those the descriptor gives any controller.
TEST(DescriptorLists, EveryKeyTheEmulatorReadsIsKnownToTheChecker)
{
    std::set<std::string> candidates = contentControllerKeys();
    candidates.insert(descriptor().stateKeys.begin(), descriptor().stateKeys.end());
    // The lines every section has.
    for (auto key = candidates.begin(); key != candidates.end();)
        key = *key == "type" || key->compare(0, 7, "trigger") == 0 ? candidates.erase(key) : std::next(key);
    for (int i = 0; Engine::controllerName(i); ++i) {
        const std::string type = Engine::controllerName(i);
        const std::string required = requiredKeys(type);
        ASSERT_EQ(controllerMessages(type, gates[3].character, required), "") << type;
        std::vector<std::string> read;
        readKeys(type, required, keysUnknownToTheChecker(type, required, candidates), read);
        for (const std::string& key : read)
            ADD_FAILURE() << type << " reads " << key << ", which the checker calls unknown";
    }
}

// AssertSpecial's flags are the emulator's, each one once; a flag the emulator refuses is an
// error of the checker too.
TEST(DescriptorLists, AssertSpecialFlagsAreTheEmulatorsFlags)
{
    std::set<std::pair<int, int>> flags;
    const QStringList words = QString::fromStdString(descriptor().assertSpecialFlags).split(QLatin1Char(','));
    for (const QString& word : words) {
        int number = -1;
        int group = -1;
        EXPECT_TRUE(Engine::parseAssertSpecialFlag(word.toUtf8().constData(), number, group)) << word.toStdString();
        flags.insert({group, number});
    }
    // Eleven game flags and nine of the player.
    EXPECT_EQ(flags.size(), 20u);
    EXPECT_EQ(words.size(), 20);
    for (const char* word : {"NoKO", "NoKOVelocity"}) {
        SCOPED_TRACE(word);
        const bool known = words.contains(QLatin1String(word));
        EXPECT_EQ(controllerMessages("AssertSpecial", gates[3].character, std::string("flag = ") + word + "\n").empty(),
                  known);
        const QStringList errors = checkerErrors(
            std::string("[Statedef 200]\n[State 200, 1]\ntype = AssertSpecial\ntrigger1 = 1\nflag = ") + word + "\n",
            gates[3].document);
        EXPECT_EQ(errors.isEmpty(), known) << errors.join(QLatin1Char('|')).toStdString();
    }
}

} // namespace
