/*
 * Small XML descriptors are written to a temporary folder, read into a new MCodeFile, and the
 * resulting blocks, parameters, triggers and constants are compared with literal numbers. The
 * fixture's read() writes and then calls readPath(), which replaces the parser and keeps the
 * errors that this read added. Blocks are looked up by file kind and id: 10 is the kind written
 * "state" in the XML and 0 the one written "char". The error list is static and shared by the
 * parsers, so tests compare only what was added to it. The last test leaves the fixture aside and
 * checks the shared instance.
 */
#include "parser/mcodefile.h"
#include "parser/mgroupinfo.h"
#include "parser/mparaminfo.h"
#include "parser/mtrigger.h"
#include "support/kvtest.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Reads a descriptor written from `xml`, with the errors it appended.
class Descriptor : public ::testing::Test
{
protected:
    // ASSERT_TRUE needs a function that returns void, so the result is left in `file` and `errors`
    // for the test to look at.
    void read(const QByteArray& xml)
    {
        const QString path = dir.filePath(QStringLiteral("syntax.xml"));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(xml);
        // Closed before the parser opens the same path, so that buffered bytes are on disk by
        // then.
        out.close();
        readPath(path);
    }

    void readPath(const QString& path)
    {
        // The list is static and may already hold errors of earlier reads; the part from the old
        // size onward belongs to this one.
        const int before = MCodeFile::syntaxDescriptorErrors().size();
        file.reset(new MCodeFile(path));
        errors = MCodeFile::syntaxDescriptorErrors().mid(before);
    }

    const MGroupInfo* group(int kind, uint id) const { return file->blockInfo(kind, id); }
    // Null both when the block is absent and when the block lacks the parameter; tests that need
    // to tell these apart check group() first.
    MParamInfo* param(int kind, uint id, const char* name) const
    {
        const MGroupInfo* g = group(kind, id);
        return g ? g->params.value(keyInt(name)) : nullptr;
    }
    // Takes the word in lower case, whatever its spelling in the XML: "early" finds the block
    // written as "Early".
    uint keyInt(const char* word) const
    {
        return file->keyIntFromLowerCase(QString::fromLatin1(word));
    }

    // Declared before `file`, so it is destroyed after it: the folder outlives the parser that
    // read from it.
    QTemporaryDir dir;
    std::unique_ptr<MCodeFile> file;
    QStringList errors;
};

TEST_F(Descriptor, MissingFileKeepsTheKeywords)
{
    readPath(dir.filePath(QStringLiteral("none.xml")));
    // The text is compared letter for letter with what the program reports, its spelling included.
    EXPECT_EQ(errors, QStringList{QStringLiteral("Can't read the Velmora synyax descriptor file!")});
    for (int kind = 0; kind < MCodeFile::FileTypeCount; ++kind)
        EXPECT_TRUE(file->blockIds(kind).isEmpty()) << kind;
    EXPECT_EQ(file->triggerCount(), 0);
    // Keyword numbers do not come from the descriptor: StateDef has its id even though nothing was
    // read.
    EXPECT_EQ(file->keyIntFromKeyword(QStringLiteral("StateDef")), 0x20003u);
}

TEST_F(Descriptor, EmptyPathDefersTheRead)
{
    // Unlike a path to a missing file, an empty path is no error; the parser just stays without a
    // descriptor.
    readPath(QString());
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_FALSE(file->descriptorRead());
    const QString path = dir.filePath(QStringLiteral("late.xml"));
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("<syntax><file type=\"state\"><block type=\"StateDef\"/></file></syntax>");
    out.close();
    // The same object is filled later, so a parser made early can serve once the path is known.
    file->readDescriptor(path);
    EXPECT_TRUE(file->descriptorRead());
    EXPECT_NE(group(10, 0x20003), nullptr);
}

TEST_F(Descriptor, ControllerBlocks)
{
    read("<syntax><file type=\"state\">"
         "<block type=\"State>ChangeState\"><param name=\"value\" type=\"expi\" required=\"1\"/></block>"
         "<block type=\"StateDef\"/>"
         "<block type=\"State>NewOne\"/><block type=\"State>NewTwo\"/>"
         "<block type=\"Brand New\"/><block type=\"Second\"/>"
         "</file></syntax>");
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    ASSERT_NE(group(10, 0x20041), nullptr);
    // The controller block holds an entry under key 43, while StateDef, written without
    // parameters, has none there.
    MParamInfo* type = group(10, 0x20041)->params.value(43);
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->type, 7);
    EXPECT_TRUE(param(10, 0x20041, "value")->required);
    ASSERT_NE(group(10, 0x20003), nullptr);
    EXPECT_EQ(group(10, 0x20003)->params.value(43), nullptr);
    // Names not known before get new ids: consecutive ones with the 0x20000 bit for the two
    // "State>" blocks, and consecutive small ones, 195 and 196, for the two plain blocks.
    EXPECT_NE(group(10, 0x20084), nullptr);
    EXPECT_NE(group(10, 0x20085), nullptr);
    EXPECT_NE(group(10, 195), nullptr);
    EXPECT_NE(group(10, 196), nullptr);
}

TEST_F(Descriptor, BaseReferences)
{
    // A base is found only if it was read before: "Later" follows "Orphan", which therefore stays
    // empty. "state.Early" reaches into another file kind, and an unknown kind such as "nokind"
    // gives an empty block without an error.
    read("<syntax><file type=\"state\">"
         "<block type=\"Early\"><param name=\"a\" type=\"int\"/><param name=\"b\" type=\"int\"/></block>"
         "<block type=\"Derived:Early\"><param name=\"a\" type=\"float\"/></block>"
         "<block type=\"Orphan:Later\"/>"
         "<block type=\"Later\"><param name=\"c\" type=\"int\"/></block>"
         "</file><file type=\"char\">"
         "<block type=\"Other:state.Early\"/><block type=\"Lost:nokind.Early\"/>"
         "</file></syntax>");
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    const uint early = keyInt("early");
    const uint derived = keyInt("derived");
    EXPECT_EQ(param(10, derived, "a")->type, 9);
    // An inherited parameter is the same object, not a copy, so changing it through one block
    // changes it for the others.
    EXPECT_EQ(param(10, derived, "b"), param(10, early, "b"));
    // Early, Derived and Other share "b", which makes 3. Derived has its own "a", so only Early
    // and Other count for that one, which makes 2.
    EXPECT_EQ(param(10, early, "b")->refCount, 3);
    EXPECT_EQ(param(10, early, "a")->refCount, 2);
    EXPECT_TRUE(group(10, keyInt("orphan"))->params.isEmpty());
    EXPECT_EQ(group(0, keyInt("other"))->params.size(), 2);
    EXPECT_TRUE(group(0, keyInt("lost"))->params.isEmpty());
}

TEST_F(Descriptor, ParameterAttributes)
{
    read("<syntax><file type=\"state\"><block type=\"B\">"
         "<param name=\"o1\" type=\"int4\" optional=\"req,def\"/>"
         "<param name=\"o2\" type=\"int4\" optional=\",def\"/>"
         "<param name=\"o3\" type=\"int4\" optional=\"what,def\"/>"
         "<param name=\"o4\" type=\"int4\" optional=\"def,def,def,def,prev\"/>"
         "<param name=\"r1\" type=\"int\" required=\"FALSE\"/>"
         "<param name=\"r2\" type=\"int\" required=\"0\"/>"
         "<param name=\"r3\" type=\"int\" required=\"\"/>"
         "<param name=\"r4\" type=\"int\"/>"
         "<param name=\"r5\" type=\"int\" required=\"yes\"/>"
         "<param name=\"k\" type=\"keyword\" list=\"Alpha, Beta\"/>"
         "<param name=\"c\" type=\"expi\" char=\"SFx\"/>"
         "<param name=\"m\" type=\"intvec\" max=\"10\"/>"
         "<param name=\"i\" type=\"int\" format=\"indexed\" nil=\"1\" minver=\"1.0\" deprecated=\"vel1\"/>"
         "<param name=\"bad\" type=\"Int\"/>"
         "<param name=\"i\" type=\"float\"/>"
         "</block></file></syntax>");
    // Type names are case-sensitive here, and a repeated name is reported. The unknown word "what"
    // in `optional` passes silently.
    EXPECT_EQ(errors, (QStringList{QStringLiteral("Unknown parameter type 'Int'"),
                                   QStringLiteral("Duplicate parameter 'i' on group 'B'")}));
    const uint b = keyInt("b");
    using M = MOptionalValue;
    // Four slots, filled from the left and Required where nothing is given. An empty item means
    // Default, an unknown word means Required, and the fifth item of "o4" is dropped.
    const struct {
        const char* name;
        MOptionalValue modes[4];
    } optional[] = {
        {"o1", {M::Required, M::Default, M::Required, M::Required}},
        {"o2", {M::Default, M::Required, M::Required, M::Required}},
        {"o3", {M::Required, M::Default, M::Required, M::Required}},
        {"o4", {M::Default, M::Default, M::Default, M::Default}},
    };
    for (const auto& c : optional)
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(param(10, b, c.name)->optional[i], c.modes[i]) << c.name << i;
    // "FALSE", "0", an empty value and a missing attribute all mean not required.
    for (const char* name : {"r1", "r2", "r3", "r4"})
        EXPECT_FALSE(param(10, b, name)->required) << name;
    EXPECT_TRUE(param(10, b, "r5")->required);

    // List items are split at the comma without trimming, so the second key is that of " beta"
    // with its space.
    EXPECT_EQ(param(10, b, "k")->list,
              (QVector<uint>{keyInt("alpha"), keyInt(" beta")}));
    // The low byte holds the flag and the letters follow in lower case, one per byte: "SFx" gives
    // 's', 'f' and 'x' at bits 8, 16 and 24.
    EXPECT_EQ(param(10, b, "c")->flags, MParamInfo::CharFlag | 's' << 8 | 'f' << 16 | 'x' << 24);
    // The limit sits above the flag byte: 10 << 8 is 0xA00.
    EXPECT_EQ(param(10, b, "m")->flags, MParamInfo::MaxFlag | 10u << 8);
    MParamInfo* indexed = param(10, b, "i");
    EXPECT_EQ(indexed->flags, MParamInfo::IndexedFlag | MParamInfo::NilFlag);
    // 14 is the int of the first "i"; the float duplicate was reported and changed nothing.
    EXPECT_EQ(indexed->type, 14);
    EXPECT_EQ(indexed->refCount, 1);
    EXPECT_EQ(indexed->minver, 0x02000000u);
    EXPECT_EQ(indexed->deprecated, 0x04100000u);
    EXPECT_EQ(param(10, b, "bad"), nullptr);
}

TEST_F(Descriptor, TriggersAndConstants)
{
    read("<syntax>"
         "<trigger name=\"AnimElem\" type=\"OPINT2\"/>"
         "<trigger name=\"Both\" type=\"exp\" context=\"state,bg\"/>"
         "<trigger name=\"Odd\" type=\"nosuch\" context=\"state, bg\"/>"
         "<trigger name=\"StateType\" type=\"valueeq\" list=\"S,C,A,L\"/>"
         "<consts name=\"AssertSpecial\"><const name=\"NoWalk\"/><const name=\"Invisible\"/></consts>"
         "<consts name=\"AssertSpecial\"><const name=\"Intro\"/></consts>"
         "</syntax>");
    EXPECT_TRUE(errors.isEmpty());
    // The keyword's id carries bits above the low 17, which are masked off for the trigger lookup.
    const MTrigger* animElem = file->trigger(keyInt("animelem") & 0x1FFFF);
    ASSERT_NE(animElem, nullptr);
    EXPECT_EQ(animElem->form, MTrigger::OpInt2);
    // Without a context attribute the mask is 1021, binary 1111111101: bits 0 to 9 except bit 1.
    EXPECT_EQ(animElem->contexts, 1021u);
    const MTrigger* both = file->trigger(keyInt("both"));
    // 1025 is bit 10 plus bit 0, one for each context named. In "Odd" the space after the comma
    // keeps the second name from matching, which leaves bit 0 alone.
    EXPECT_EQ(both->contexts, 1025u);
    const MTrigger* odd = file->trigger(keyInt("odd"));
    // An unknown trigger type becomes None without an error, whereas an unknown parameter type is
    // reported.
    EXPECT_EQ(odd->form, MTrigger::None);
    EXPECT_EQ(odd->contexts, 1u);
    const MTrigger* stateType = file->trigger(keyInt("statetype"));
    // The order is that of the descriptor's list, not of the ids.
    EXPECT_EQ(stateType->list, (QVector<uint>{99, 97, 96, 98}));
    // Two groups of the same name are joined: two constants and then one more.
    EXPECT_EQ(file->constants(0x20038).size(), 3);
}

TEST_F(Descriptor, CutOffKeepsWhatWasRead)
{
    // The text breaks off inside a tag, with the block "Cut" still open. Its finished parameter
    // and those of its base must both be there, so inheriting cannot wait for the closing tag.
    read("<syntax><file type=\"state\">"
         "<block type=\"Base\"><param name=\"x1\" type=\"int\"/></block>"
         "<block type=\"Cut:Base\"><param name=\"x2\" type=\"int\"/><param name=");
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("line, 1, column"))) << errors[0].toStdString();
    const uint cut = keyInt("cut");
    EXPECT_NE(param(10, cut, "x2"), nullptr);
    EXPECT_NE(param(10, cut, "x1"), nullptr);
}

TEST_F(Descriptor, ShippedDescriptorReadsCleanly)
{
    readPath(KVTest::sourcePath(QStringLiteral("engines/mugen/syntax.xml")));
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_NE(group(10, 0x20041), nullptr);
    // Guards against a file that reads without errors but gives no triggers.
    EXPECT_GT(file->triggerCount(), 0);
}

} // namespace

namespace {

TEST(DescriptorInstance, WaitsForTheResourceFolder)
{
    // No application interface in the tests: no folder to read from yet, and no error.
    const int before = MCodeFile::syntaxDescriptorErrors().size();
    // Errors are counted before the first call here, since creating the instance must not add one.
    MCodeFile* parser = MCodeFile::instance();
    EXPECT_EQ(parser, MCodeFile::instance());
    EXPECT_FALSE(parser->descriptorRead());
    EXPECT_EQ(MCodeFile::syntaxDescriptorErrors().size(), before);
    EXPECT_EQ(parser->keyIntFromKeyword(QStringLiteral("StateDef")), 0x20003u);
}

} // namespace
