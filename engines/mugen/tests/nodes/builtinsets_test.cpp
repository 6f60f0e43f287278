/*
 * Checks which parameter table a settings block ends up with. One half builds the group tables
 * directly and tests which keys are in or out of them, and which record a few keys lead to. The
 * other half parses a short text into a document and asks the resulting node for its table through
 * info(), so file kind, version, block header and type line decide together. Records are compared
 * by address with the static members of MParamInfo, so an equal copy in another place would not
 * pass.
 */
#include "parser/bgctrldefgroup.h"
#include "parser/bgctrlgroup.h"
#include "parser/bgdefgroup.h"
#include "parser/bggroup.h"
#include "parser/filesgroup.h"
#include "parser/infogroup.h"
#include "nodes/mgroup.h"
#include "parser/mparaminfo.h"
#include "nodes/mvalue.h"
#include "nodes/nodedocument.h"
#include "parser/scenedefgroup.h"

#include "kv/code/rootcode.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using Keys = std::vector<uint>;

struct SetCase
{
    const char* label;
    // A function instead of a finished table, so that the table is built when the test body runs
    // and not when the case list is.
    std::function<MGroupInfo()> make;
    Keys present;
    Keys absent;
};

class BuiltinSet : public testing::TestWithParam<SetCase>
{
};

TEST_P(BuiltinSet, HoldsItsParameters)
{
    // The lambdas return their own group classes but make hands out an MGroupInfo by value, so the
    // checks see just what that type carries.
    const MGroupInfo set = GetParam().make();
    // These two values do not depend on the case: every table in the list has to start with them.
    EXPECT_EQ(set.minver, 0u);
    EXPECT_EQ(set.deprecated, 0x05000000u);
    for (uint key : GetParam().present)
        EXPECT_TRUE(set.params.contains(key)) << key;
    // Keys of sibling tables are listed as absent to prove the constructor argument counts:
    // files_motif has 76 and not 85, files_fight has 85 and not 76. An empty list checks nothing,
    // as in files_other, which has absent keys only.
    for (uint key : GetParam().absent)
        EXPECT_FALSE(set.params.contains(key)) << key;
}

// Keys: 59 name, 60 displayname, 64 pal.defaults, 76 spr, 83 font*, 84 font*.height,
// 55 time, 128 value, 129 x, 130 y, 123 trans, 117 alpha, 119 spriteno, 120 actionno,
// 131 width, 101 xscale, 114 mask, 115 tile.
INSTANTIATE_TEST_SUITE_P(
    Cases, BuiltinSet,
    testing::Values(
        SetCase{"info_char", [] { return InfoGroup(MCodeFile::CharFile); }, {59, 60, 61, 62, 63, 65}, {64}},
        SetCase{"info_stage", [] { return InfoGroup(MCodeFile::StageFile); }, {59, 60, 64}, {}},
        SetCase{"info_storyboard", [] { return InfoGroup(MCodeFile::StoryboardFile); }, {60, 64}, {}},
        SetCase{"info_motif", [] { return InfoGroup(MCodeFile::MotifFile); }, {59, 64}, {60}},
        SetCase{"files_char", [] { return FilesGroup(MCodeFile::CharFile); },
                {67, 68, 69, 70, 71, 72, 44, 73, 74, 75}, {76}},
        SetCase{"files_motif", [] { return FilesGroup(MCodeFile::MotifFile); },
                {76, 77, 78, 79, 81, 82, 83, 84}, {85}},
        SetCase{"files_fight", [] { return FilesGroup(MCodeFile::FightFile); }, {83, 84, 85, 86, 87, 88, 77},
                {76}},
        SetCase{"files_other", [] { return FilesGroup(MCodeFile::StageFile); }, {}, {67, 76, 83}},
        SetCase{"scene_definition", [] { return SceneDefGroup(); }, {76, 77, 83, 194}, {}},
        SetCase{"controller_definition", [] { return BGCtrlDefGroup(); }, {127, 56}, {55}},
        SetCase{"controller_value", [] { return BGCtrlGroup(BGCtrlGroup::ValueType); }, {55, 128}, {129}},
        SetCase{"controller_velset", [] { return BGCtrlGroup(BGCtrlGroup::PositionType); }, {55, 129, 130},
                {128}},
        SetCase{"controller_sinx", [] { return BGCtrlGroup(BGCtrlGroup::SineType); }, {55, 128}, {129}},
        SetCase{"background_definition", [] { return BGDefGroup(); }, {76, 103}, {}},
        SetCase{"element_anim", [] { return BGGroup(MDescriptorIds::Element::Anim, MCodeFile::Version10); },
                {123, 117, 116, 114, 115, 104}, {119, 131}},
        SetCase{"element_parallax", [] { return BGGroup(MDescriptorIds::Element::Parallax, MCodeFile::Version10); },
                {119, 120, 131, 124, 121, 122, 101, 114}, {123, 117}},
        SetCase{"element_dummy", [] { return BGGroup(MDescriptorIds::Element::Dummy, MCodeFile::DOSBeta); },
                {104, 113, 107, 108}, {114, 115, 123, 119}}),
    [](const testing::TestParamInfo<SetCase>& info) { return NodeTest::caseName(info.param.label); });

TEST(BuiltinSet, RecordsOfTheirKind)
{
    // Key 128 is in both controller tables, so the presence cases above cannot tell them apart;
    // only the record shows that the sine type takes another kind of value.
    EXPECT_EQ(BGCtrlGroup(BGCtrlGroup::SineType).params.value(128), &MParamInfo::float3Param);
    EXPECT_EQ(BGCtrlGroup(BGCtrlGroup::ValueType).params.value(128), &MParamInfo::intParam);
    // "Default" is a trans word of version 1.0 on.
    EXPECT_EQ(BGGroup(MDescriptorIds::Element::Normal, MCodeFile::Version10).params.value(123), &MParamInfo::transParam10);
    EXPECT_EQ(BGGroup(MDescriptorIds::Element::Normal, MCodeFile::WinBeta).params.value(123), &MParamInfo::transParam);
}

struct ChoiceCase
{
    const char* label;
    MCodeFile::FileType kind;
    quint32 version;
    const char* text; // the block is on line 0
    // The key to look up in the table; it plays no part when record is null.
    uint present;
    // Null means that info() must give no table at all, not that the key is missing from one.
    const MParamInfo* record;
};

class SetChoice : public testing::TestWithParam<ChoiceCase>
{
};

TEST_P(SetChoice, ByFileKindKeyAndVersion)
{
    NodeTest::Document doc(GetParam().kind);
    // The version is on the root before the text arrives. It alone separates two cases with the
    // same text: "[BG a]" with type Normal gives transParam for 0x01000000 and transParam10 for
    // 0x02000000.
    doc.root().setVersionValue(GetParam().version);
    doc.fromString(QString::fromUtf8(GetParam().text));
    const MGroup* group = doc.group(0);
    ASSERT_NE(group, nullptr);
    const MGroupInfo* set = group->info();
    // The case ends here when no table is expected, since the lines below dereference set.
    if (!GetParam().record) {
        EXPECT_EQ(set, nullptr);
        return;
    }
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->params.value(GetParam().present), GetParam().record);
    // Asking again must give the same address, not a second table with equal content.
    EXPECT_EQ(group->info(), set);
}

// The last two cases expect no table: one document has no file kind, the other has a background
// element in a character file, where that block has no meaning.
INSTANTIATE_TEST_SUITE_P(
    Cases, SetChoice,
    testing::Values(
        ChoiceCase{"motif_info", MCodeFile::MotifFile, 0x02000000, "[Info]", 64, &MParamInfo::palDefParam},
        ChoiceCase{"fight_files", MCodeFile::FightFile, 0x02000000, "[Files]", 85, &MParamInfo::fileParam},
        ChoiceCase{"storyboard_scenedef", MCodeFile::StoryboardFile, 0x02000000, "[SceneDef]", 194,
                   &MParamInfo::intParam},
        ChoiceCase{"normal_element_old_version", MCodeFile::StageFile, 0x01000000, "[BG a]\ntype = Normal", 123,
                   &MParamInfo::transParam},
        ChoiceCase{"normal_element_new_version", MCodeFile::StageFile, 0x02000000, "[BG a]\ntype = Normal", 123,
                   &MParamInfo::transParam10},
        ChoiceCase{"sine_controller", MCodeFile::StageFile, 0x02000000, "[BGCtrl a]\ntype = SinX", 128,
                   &MParamInfo::float3Param},
        ChoiceCase{"controller_definition", MCodeFile::StageFile, 0x02000000, "[BGCtrlDef a]", 56,
                   &MParamInfo::ctrlIDParam},
        ChoiceCase{"no kind", MCodeFile::NoFile, 0x02000000, "[Info]", 59, nullptr},
        ChoiceCase{"element outside backgrounds", MCodeFile::CharFile, 0x02000000, "[BG a]\ntype = Normal",
                   123, nullptr}),
    [](const testing::TestParamInfo<ChoiceCase>& info) { return NodeTest::caseName(info.param.label); });

TEST(SetChoice, ControllersTakeTheCommonParameters)
{
    NodeTest::Document doc(MCodeFile::StateFile);
    doc.fromString(QStringLiteral("[State 200, a]\ntype = ChangeState\nvalue = 0"));
    const MGroup* group = doc.group(0);
    ASSERT_EQ(group->key(), 0x20041u);
    // The second pass makes sure that a repeated info() still has the common parameters beside the
    // controller's own.
    for (int call = 0; call < 2; ++call) {
        const MGroupInfo* set = group->info();
        ASSERT_NE(set, nullptr);
        for (uint key : {58u, 57u, 53u, 54u})
            EXPECT_EQ(set->params.value(key), &MParamInfo::expParam) << key;
        EXPECT_TRUE(set->params.contains(43));
        // The key of a name is cut to its low 17 bits before the lookup, as the table is keyed by
        // that part.
        EXPECT_TRUE(set->params.contains(MValue::strToKey(QStringLiteral("value")) & 0x1FFFF));
    }
    // The names offered for the block must include the common ones too, not just the lookup by
    // key.
    EXPECT_TRUE(group->propertyNames().contains(QStringLiteral("triggerall")));
}

TEST(SetChoice, ControllerRecordsAreExtendedAsTheyAreNow)
{
    NodeTest::Document doc(MCodeFile::StateFile);
    doc.fromString(QStringLiteral("[State 200, a]\ntype = ChangeState"));
    MGroup* group = doc.group(0);
    // The group keeps a pointer to this local record, so later changes to it show through the
    // group.
    MGroupInfo record;
    group->setSubType(group->key(), &record);
    ASSERT_NE(group->info(), nullptr);
    // The record is still empty, so key 58 can only come from the common parameters that info()
    // adds.
    EXPECT_TRUE(group->info()->params.contains(58));
    // Another record in the same place is not taken for the one before.
    record.params.insert(0x300, &MParamInfo::intParam);
    // The key was inserted after the first info() call, so an answer kept from that call would
    // miss it.
    EXPECT_TRUE(group->info()->params.contains(0x300));
    // The address stays and the content is swapped, one key for one key. Neither the pointer nor
    // the number of inserted keys gives the change away: 0x300 has to go and 0x301 has to appear.
    record.params.clear();
    record.params.insert(0x301, &MParamInfo::intParam);
    EXPECT_FALSE(group->info()->params.contains(0x300));
    EXPECT_TRUE(group->info()->params.contains(0x301));
    // record is destroyed before doc, being declared later, so the group must let go of it first
    // or it would hold a dangling pointer.
    group->setSubType(group->key(), nullptr);
}

TEST(SetChoice, StateDefinitionTakesNoTriggers)
{
    NodeTest::Document doc(MCodeFile::StateFile);
    doc.fromString(QStringLiteral("[Statedef 200]"));
    const MGroupInfo* set = doc.group(0)->info();
    ASSERT_NE(set, nullptr);
    // 58 and 57 are among the keys that a [State] block gets in
    // ControllersTakeTheCommonParameters; a [Statedef] in the same kind of file must not get them.
    EXPECT_FALSE(set->params.contains(58));
    EXPECT_FALSE(set->params.contains(57));
}

} // namespace
