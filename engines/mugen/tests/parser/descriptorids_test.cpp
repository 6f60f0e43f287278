// The named numbers of the descriptor against the parser's own tables: the words it
// registers and the value-type words it reads, so that a renumbered table fails here.
#include "parser/mcodefile.h"
#include "parser/mdescriptorids.h"
#include "parser/mgroupinfo.h"
#include "parser/mparaminfo.h"
#include "support/kvtest.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace MDescriptorIds;

// One row of the tables below. What the id holds depends on the table: the whole id in blocks, the
// bare number in numbers, elements and controllers, and the parameter type in valueTypes. A row
// added to the wrong table is therefore compared in the wrong form.
struct Named
{
    // Written in lower case, as the lookups expect it, and streamed into the failure message so
    // that a mismatch names its row.
    const char* word;
    // Compared as it stands for blocks and value types, and after numberOf() has dropped the class
    // for the other tables.
    quint32 id;
};

// The parser's words, without a descriptor read.
class DescriptorWords : public ::testing::Test
{
protected:
    // The result still carries its class bits, so a caller that wants the number alone has to pass
    // it through numberOf(). An unknown word gives InvalidKey.
    quint32 registered(const char* word) const { return file.registeredKeyInt(QLatin1String(word)); }

    // A null path leaves only the words the parser registers by itself. GoogleTest builds a new
    // fixture for each test, so no test sees keys that another one caused to be registered.
    const MCodeFile file{QString()};
};

// Blocks by their whole id: class and number.
const std::vector<Named> blocks = {
    {"info", Block::Info},
    {"begin", Block::Begin},
    {"size", Block::Size},
    {"quotes", Block::Quotes},
    {"files", Block::Files},
    {"arcade", Block::Arcade},
    {"command", Block::Command},
    {"defaults", Block::Defaults},
    {"stageinfo", Block::StageInfo},
    {"camera", Block::Camera},
    {"playerinfo", Block::PlayerInfo},
    {"bound", Block::Bound},
    {"scaling", Block::Scaling},
    {"shadow", Block::Shadow},
    {"reflection", Block::Reflection},
    {"music", Block::Music},
    {"infobox text", Block::InfoboxText},
    {"scenedef", Block::SceneDef},
    {"scene", Block::Scene},
    {"characters", Block::Characters},
    {"extrastages", Block::ExtraStages},
    {"fightfx", Block::FightFx},
    {"powerbar", Block::PowerBar},
    {"fnt v2", Block::FntV2},
    {"title info", Block::TitleInfo},
    {"state", Block::State},
    {"bg", Block::BG},
    {"bgctrl", Block::BGCtrl},
    {"statedef", Block::StateDef},
    {"bgdef", Block::BGDef},
    {"bgctrldef", Block::BGCtrlDef},
    {"def", Block::FontDef},
    {"angleadd", Block::FirstStateController},
    {"width", Block::LastStateController},
};

// Keys and words by their number: some are registered as words of a class.
const std::vector<Named> numbers = {
    {"velocity", Key::Velocity},
    {"command", Key::Command},
    {"type", Key::Type},
    {"anim", Key::Anim},
    {"ignorehitpause", Key::IgnoreHitPause},
    {"persistent", Key::Persistent},
    {"time", Key::Time},
    {"ctrlid", Key::CtrlId},
    {"trigger*", Key::TriggerN},
    {"triggerall", Key::TriggerAll},
    {"name", Key::Name},
    {"displayname", Key::DisplayName},
    {"author", Key::Author},
    {"versiondate", Key::VersionDate},
    {"mugenversion", Key::MugenVersion},
    {"pal.defaults", Key::PalDefaults},
    {"localcoord", Key::LocalCoord},
    {"hires", Key::Hires},
    {"cmd", Key::Cmd},
    {"cns", Key::Cns},
    {"st", Key::St},
    {"st*", Key::StN},
    {"stcommon", Key::StCommon},
    {"sprite", Key::Sprite},
    {"sound", Key::Sound},
    {"ai", Key::Ai},
    {"pal*", Key::PalN},
    {"spr", Key::Spr},
    {"snd", Key::Snd},
    {"logo.storyboard", Key::LogoStoryboard},
    {"intro.storyboard", Key::IntroStoryboard},
    {"ending.storyboard", Key::EndingStoryboard},
    {"select", Key::Select},
    {"fight", Key::Fight},
    {"font*", Key::FontN},
    {"font*.height", Key::FontNHeight},
    {"sff", Key::Sff},
    {"common.snd", Key::CommonSnd},
    {"fightfx.sff", Key::FightFxSff},
    {"fightfx.air", Key::FightFxAir},
    {"xscale", Key::XScale},
    {"yscale", Key::YScale},
    {"debugbg", Key::DebugBG},
    {"id", Key::Id},
    {"positionlink", Key::PositionLink},
    {"layerno", Key::LayerNo},
    {"window", Key::Window},
    {"maskwindow", Key::MaskWindow},
    {"windowdelta", Key::WindowDelta},
    {"scalestart", Key::ScaleStart},
    {"sprpriority", Key::SprPriority},
    {"scaledelta", Key::ScaleDelta},
    {"zoomdelta", Key::ZoomDelta},
    {"delta", Key::Delta},
    {"mask", Key::Mask},
    {"tile", Key::Tile},
    {"tilespacing", Key::TileSpacing},
    {"alpha", Key::Alpha},
    {"start", Key::Start},
    {"spriteno", Key::SpriteNo},
    {"actionno", Key::ActionNo},
    {"yscalestart", Key::YScaleStart},
    {"yscaledelta", Key::YScaleDelta},
    {"trans", Key::Trans},
    {"paralwidth", Key::ParalWidth},
    {"sin.x", Key::SinX},
    {"sin.y", Key::SinY},
    {"looptime", Key::LoopTime},
    {"value", Key::Value},
    {"x", Key::X},
    {"y", Key::Y},
    {"width", Key::Width},
    {"boundleft", Key::BoundLeft},
    {"boundright", Key::BoundRight},
    {"boundhigh", Key::BoundHigh},
    {"boundlow", Key::BoundLow},
    {"startx", Key::StartX},
    {"starty", Key::StartY},
    {"verticalfollow", Key::VerticalFollow},
    {"tension", Key::Tension},
    {"floortension", Key::FloorTension},
    {"tensionhigh", Key::TensionHigh},
    {"tensionlow", Key::TensionLow},
    {"overdrawhigh", Key::OverdrawHigh},
    {"overdrawlow", Key::OverdrawLow},
    {"overdrawleft", Key::OverdrawLeft},
    {"overdrawright", Key::OverdrawRight},
    {"cuthigh", Key::CutHigh},
    {"cutlow", Key::CutLow},
    {"zoomout", Key::ZoomOut},
    {"zoomin", Key::ZoomIn},
    {"startzoom", Key::StartZoom},
    {"rightbound", Key::RightBound},
    {"leftbound", Key::LeftBound},
    {"screenleft", Key::ScreenLeft},
    {"screenright", Key::ScreenRight},
    {"zoffset", Key::ZOffset},
    {"zoffsetlink", Key::ZOffsetLink},
    {"p1facing", Key::P1Facing},
    {"p1startx", Key::P1StartX},
    {"p1starty", Key::P1StartY},
    {"p1startz", Key::P1StartZ},
    {"p2facing", Key::P2Facing},
    {"p2startx", Key::P2StartX},
    {"p2starty", Key::P2StartY},
    {"p2startz", Key::P2StartZ},
    {"p3facing", Key::P3Facing},
    {"p3startx", Key::P3StartX},
    {"p3starty", Key::P3StartY},
    {"p3startz", Key::P3StartZ},
    {"p4facing", Key::P4Facing},
    {"p4startx", Key::P4StartX},
    {"p4starty", Key::P4StartY},
    {"p4startz", Key::P4StartZ},
    {"autoturn", Key::AutoTurn},
    {"resetbg", Key::ResetBG},
    {"topz", Key::TopZ},
    {"botz", Key::BotZ},
    {"topscale", Key::TopScale},
    {"botscale", Key::BotScale},
    {"bgmusic", Key::BGMusic},
    {"bgmloop", Key::BGMLoop},
    {"bgmvolume", Key::BGMVolume},
    {"bgmloopstart", Key::BGMLoopStart},
    {"bgmloopend", Key::BGMLoopEnd},
    {"intensity", Key::Intensity},
    {"fade.range", Key::FadeRange},
    {"color", Key::Color},
    {"xshear", Key::XShear},
    {"startscene", Key::StartScene},
    {"clsn1", Word::Clsn1},
    {"clsn2", Word::Clsn2},
    {"clsn2default", Word::Clsn2Default},
    {"loopstart", Word::LoopStart},
    {"interpolate", Word::Interpolate},
    {"blend", Word::Blend},
    {"scale", Word::Scale},
    {"angle", Word::Angle},
    {"offset", Word::Offset},
    {"helper", Word::Helper},
    {"root", Word::Root},
    {"parent", Word::Parent},
    {"partner", Word::Partner},
    {"enemy", Word::Enemy},
    {"enemynear", Word::EnemyNear},
    {"playerid", Word::PlayerId},
    {"target", Word::Target},
    {"a", Word::A},
    {"u", Word::U},
    {"default", Word::Default},
    {"none", Word::None},
    {"add", Word::Add},
    {"add1", Word::Add1},
    {"addalpha", Word::AddAlpha},
    {"sub", Word::Sub},
};

// Element and controller types, which carry their class.
const std::vector<Named> elements = {
    {"anim", Element::Anim},
    {"normal", Element::Normal},
    {"parallax", Element::Parallax},
    {"dummy", Element::Dummy},
};
// "anim" stands here, among the elements and among the keys. All three look up the same word and
// get the same id, so Controller::Anim, Element::Anim and Key::Anim have to be one number, and
// that id has to carry both classes.
const std::vector<Named> controllers = {
    {"null", Controller::Null},     {"anim", Controller::Anim},       {"velset", Controller::VelSet},
    {"veladd", Controller::VelAdd}, {"posset", Controller::PosSet},   {"posadd", Controller::PosAdd},
    {"visible", Controller::Visible}, {"enable", Controller::Enable}, {"sinx", Controller::SinX},
    {"siny", Controller::SinY},
};

// Every value-type word of the descriptor.
const std::vector<Named> valueTypes = {
    {"string", ValueType::String},
    {"bool", ValueType::Bool},
    {"file", ValueType::File},
    {"date", ValueType::Date},
    {"keyword", ValueType::Keyword},
    {"keywordvec", ValueType::KeywordVec},
    {"float", ValueType::Float},
    {"float2", ValueType::Float2},
    {"float3", ValueType::Float3},
    {"float4", ValueType::Float4},
    {"floatvec", ValueType::FloatVec},
    {"int", ValueType::Int},
    {"int2", ValueType::Int2},
    {"int3", ValueType::Int3},
    {"int4", ValueType::Int4},
    {"intvec", ValueType::IntVec},
    {"expb", ValueType::ExpB},
    {"exp2b", ValueType::Exp2B},
    {"exp3b", ValueType::Exp3B},
    {"exp4b", ValueType::Exp4B},
    {"expvecb", ValueType::ExpVecB},
    {"expi", ValueType::ExpI},
    {"exp2i", ValueType::Exp2I},
    {"exp3i", ValueType::Exp3I},
    {"exp4i", ValueType::Exp4I},
    {"expveci", ValueType::ExpVecI},
    {"exp", ValueType::Exp},
    {"expf", ValueType::Exp},
    {"exp2", ValueType::Exp2},
    {"exp2f", ValueType::Exp2},
    {"exp3", ValueType::Exp3},
    {"exp3f", ValueType::Exp3},
    {"exp4", ValueType::Exp4},
    {"exp4f", ValueType::Exp4},
    {"expvec", ValueType::ExpVec},
    {"expvecf", ValueType::ExpVec},
    {"ifloat3", ValueType::IFloat3},
    {"hitattr", ValueType::HitAttr},
    {"hitflags", ValueType::HitFlags},
    {"guardflags", ValueType::GuardFlags},
    {"keyseq", ValueType::KeySeq},
    {"expkeyword", ValueType::ExpKeyword},
    {"exp2keyword", ValueType::Exp2Keyword},
    {"ustring", ValueType::UString},
};

// The whole id is compared, without numberOf(), so a block that keeps its number but moves to
// another class fails too. "width" shows the difference between the tables: here its full id must
// be Block::LastStateController, while the next test wants only its number, Key::Width.
TEST_F(DescriptorWords, BlocksAreTheRegisteredIds)
{
    // EXPECT lets the loop go on after a mismatch. One word inserted in the parser's table can
    // shift many numbers, and the output then lists each row that moved.
    for (const Named& block : blocks)
        EXPECT_EQ(registered(block.word), block.id) << block.word;
}

// Only the number is compared, because a word such as "command" is registered with a class, which
// Key::Command leaves out.
TEST_F(DescriptorWords, KeysAndWordsAreTheRegisteredNumbers)
{
    for (const Named& word : numbers) {
        const quint32 id = registered(word.word);
        // Checked before the number is taken, since the number cut out of InvalidKey would mean
        // nothing. ASSERT leaves the test at the first word that isn't registered, so later rows
        // aren't reached.
        ASSERT_NE(id, InvalidKey) << word.word;
        EXPECT_EQ(numberOf(id), word.id) << word.word;
    }
}

// Number and class are checked apart: the constants hold the number alone, and numberOf() drops
// the very bits that tell an element from a controller.
TEST_F(DescriptorWords, TypesAreNumbersOfTheirClass)
{
    for (const Named& element : elements) {
        EXPECT_EQ(numberOf(registered(element.word)), element.id) << element.word;
        // A bit test rather than an equality, because a word can belong to more than one class.
        // "anim" has to pass both this check and the one for controllers.
        EXPECT_TRUE(registered(element.word) & Class::BG) << element.word;
    }
    for (const Named& controller : controllers) {
        EXPECT_EQ(numberOf(registered(controller.word)), controller.id) << controller.word;
        EXPECT_TRUE(registered(controller.word) & Class::BGCtrl) << controller.word;
    }
}

// An indexed key packs the number of its pattern word, the index moved up by IndexShift and a bit
// for the way the index was written. The shift binds tighter than the |, so the expressions need
// no parentheses.
TEST_F(DescriptorWords, IndexedKeysKeepTheirNumber)
{
    // "pal3" is matched by the registered word "pal*": the id keeps the number of PalN, holds 3 as
    // its index and has PatternBit set.
    EXPECT_EQ(file.keyIntFromLowerCase(QStringLiteral("pal3")), Key::PalN | 3u << IndexShift | PatternBit);
    // The largest index still has to come through whole, which fixes the upper end of the range as
    // inclusive.
    EXPECT_EQ(file.keyIntFromLowerCase(QStringLiteral("pal%1").arg(MaxIndex)),
              Key::PalN | MaxIndex << IndexShift | PatternBit);
    // One above the limit is refused outright. Packed anyway, the index could run into
    // neighbouring bits and read as another key.
    EXPECT_EQ(file.keyIntFromLowerCase(QStringLiteral("pal%1").arg(MaxIndex + 1)), InvalidKey);
    // The way back from id to text: ParenBit makes the index 2 appear in parentheses after the
    // word, where a pattern key has it in place of the star.
    EXPECT_EQ(file.keywordFromKeyInt(Key::Value | 2u << IndexShift | ParenBit), QStringLiteral("value(2)"));
}

// A descriptor that declares one parameter of each type word, "p" and the word.
class DescriptorValueTypes : public ::testing::Test
{
protected:
    // Runs once before the first test of the suite. The descriptor is built from valueTypes
    // itself, so a row added to that table is declared and tested without further work here. The
    // tests share the parsed result and only read it.
    static void SetUpTestSuite()
    {
        // The folder and the descriptor in it are deleted when this function returns, so the
        // parser has to have taken in all it needs by the time its constructor ends.
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        QByteArray xml = "<syntax><file type=\"state\"><block type=\"Probe\">";
        // The row "int2" becomes a parameter named "pint2" of type "int2". param() puts the same
        // "p" in front, so the two have to change together.
        for (const Named& type : valueTypes)
            xml += "<param name=\"p" + QByteArray(type.word) + "\" type=\"" + type.word + "\"/>";
        xml += "</block></file></syntax>";
        QFile out(dir.filePath(QStringLiteral("syntax.xml")));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(xml);
        // QFile buffers what it writes. Without the close, the parser, which opens the file by its
        // name, could find it empty or cut short.
        out.close();
        file = new MCodeFile(out.fileName());
    }
    // The suite owns the parser through a plain static pointer, which nothing else frees. It is
    // set back to null so that it doesn't dangle afterwards.
    static void TearDownTestSuite()
    {
        delete file;
        file = nullptr;
    }

    // The record of the parameter declared with `word`.
    static const MParamInfo* param(const char* word)
    {
        // The descriptor says "Probe" and the lookup asks for "probe": this relies on the parser
        // registering names in lower case.
        const MGroupInfo* block = file->blockInfo(MCodeFile::StateFile, file->registeredKeyInt(QStringLiteral("probe")));
        // A missing block and a missing parameter both come back as null, so a caller can't tell
        // which of the two was absent.
        return block ? block->params.value(file->registeredKeyInt(QLatin1String("p") + QLatin1String(word))) : nullptr;
    }

    // Static because SetUpTestSuite() and TearDownTestSuite() run without a fixture object. Valid
    // only between those two calls.
    static MCodeFile* file;
};

MCodeFile* DescriptorValueTypes::file = nullptr;

// Some rows share a number: "exp" and "expf" are two spellings that must both read as
// ValueType::Exp. The reverse, one word with two numbers, would make a row fail.
TEST_F(DescriptorValueTypes, EveryTypeWordReadsAsItsNumber)
{
    for (const Named& type : valueTypes) {
        const MParamInfo* record = param(type.word);
        // Stops the test before the record is dereferenced on the next line.
        ASSERT_NE(record, nullptr) << type.word;
        EXPECT_EQ(record->type, type.id) << type.word;
    }
}

// A type is evaluated exactly when the descriptor names it an expression; "ifloat3", an
// integer and three floats, is not one.
TEST_F(DescriptorValueTypes, ExpressionsAreTheTypesNamedSo)
{
    // The expected answer comes from the spelling of the word, not from a second list.
    // "exp2keyword" starts with "exp" and ends with "keyword", so it must be both kinds, while
    // "keywordvec" only starts with "keyword" and must be neither.
    for (const Named& type : valueTypes) {
        const QLatin1String word(type.word);
        EXPECT_EQ(isExpressionType(param(type.word)->type), word.startsWith(QLatin1String("exp"))) << type.word;
        EXPECT_EQ(isKeywordType(param(type.word)->type), word.endsWith(QLatin1String("keyword"))) << type.word;
    }
    // These types have no row in valueTypes, so the loop above never reaches them and they are
    // asked about directly.
    for (quint32 own : {ValueType::Version, ValueType::LocalCoord, ValueType::CharEntry})
        EXPECT_FALSE(isExpressionType(own)) << own;
}

// The parser's own types are no word of the descriptor, and the table above knows every
// word the shipped descriptor uses.
TEST(DescriptorValueTypeWords, ShippedDescriptorUsesKnownTypeWords)
{
    // Two sets, because words and numbers don't pair off one to one: "exp" and "expf" are two
    // entries in known but a single one in numbered.
    QSet<QString> known;
    QSet<quint32> numbered;
    for (const Named& type : valueTypes) {
        known.insert(QLatin1String(type.word));
        numbered.insert(type.id);
    }
    // If one of these numbers were also given to a descriptor word, a parameter of that type
    // couldn't be told from the parser's own.
    for (quint32 own : {ValueType::Version, ValueType::LocalCoord, ValueType::CharEntry})
        EXPECT_FALSE(numbered.contains(own)) << own;

    // Read as plain XML instead of through the parser, so the type words are seen exactly as they
    // are written.
    QFile descriptor(KVTest::sourcePath(QStringLiteral("engines/mugen/syntax.xml")));
    ASSERT_TRUE(descriptor.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&descriptor);
    int params = 0;
    while (!xml.atEnd()) {
        // A self-closing element is reported as a start and an end, so taking only the starts
        // counts each param once.
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("param"))
            continue;
        // A param without a type attribute gives an empty word, which isn't in the table, and so
        // it fails as well.
        const QString word = xml.attributes().value(QLatin1String("type")).toString();
        EXPECT_TRUE(known.contains(word)) << word.toStdString();
        ++params;
    }
    // atEnd() also turns true on a syntax error, so a broken descriptor would end the loop early
    // and look fully checked without this line.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    // Keeps the test from passing on nothing: had the element been renamed, the loop would find no
    // param and no word would be wrong.
    EXPECT_GT(params, 1000);
}

} // namespace
