// The triggers and controllers the emulator compiles against those the syntax descriptor
// gives the checker, both ways and at each version gate: a name one side knows and the other
// does not, or a gate where only one side speaks, fails here.
#include "states/statetestsupport.h"

#include "support/enginedocument.h"

#include "engine/platform/mfile.h"
#include "engine/platform/mtextfile.h"
#include "engine/states/expressioncompiler.h"
#include "engine/states/mstatedef.h"
#include "engine/states/statecontroller.h"
#include "engine/states/triggertables.h"

#include "support/kvtest.h"

#include <QFile>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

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

    Descriptor()
    {
        QFile file(KVTest::sourcePath(QStringLiteral("engines/mugen/syntax.xml")));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&file);
        QString fileType;
        QString constsOf;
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
                if (type.compare(0, 6, "State>") == 0)
                    controllers[lower(type.substr(6, type.find(':') - 6))] = text("minver");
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

// The checker's errors on a state file at the document version.
QStringList checkerErrors(const std::string& text, quint32 version)
{
    EngineDocument document(MCodeFile::StateFile);
    document.setVersion(version);
    document.fromString(QString::fromStdString(text));
    QStringList errors;
    KV::Messages* list = document.fileMessages();
    for (int i = 0, n = list->count(KV::Message::All); i < n; ++i) {
        const KV::Message m = list->at(unsigned(i), KV::Message::All);
        if (m.type == KV::Message::Error)
            errors << m.text;
    }
    return errors;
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

// The emulator's parse of one controller of the type at the version: its messages.
std::string controllerMessages(const std::string& type, unsigned version)
{
    Capture capture;
    StateTest::Context info(version);
    info.kind = Engine::MExecContextInfo::KindCharacter;
    Engine::MStateDefMap map(1, 0);
    std::string bytes = "[Statedef 200]\n[State 200, c]\ntype = " + type + "\ntrigger1 = 1\n";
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

} // namespace
