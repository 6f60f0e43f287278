/*
 * Checks the translators that commonPropertyTranslator() hands out as void pointers inside a
 * QVariant. A table gives the part names expected of the kinds, and translatorOf() unwraps the
 * pointer for the tests. The other tests cover the wrapping itself: a stable object per kind, and
 * a null pointer for values outside the enum.
 */
#include "texts/commonpropertytranslator.h"

#include "kv/models/propertyvalueedittranslator.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <climits>

namespace {

const KV::PropertyValueEditTranslator* translatorOf(CommonTranslator kind)
{
    // A void pointer keeps no type, so this cast must name the class the pointer was stored as;
    // nothing checks it at run time. A null pointer stays null.
    return static_cast<const KV::PropertyValueEditTranslator*>(commonPropertyTranslator(kind).value<void*>());
}

// The fifth name also stands for the parts beyond it, so a row must be written out to part 4 even
// where the names have ended.
struct PartsCase
{
    CommonTranslator kind;
    // The names of parts 0 to 4.
    QStringList names;
};

// A pair that repeats its second name names every later part with it; the others end.
const PartsCase partsCases[] = {
    {PointTr, {"X", "Y", "Y", "Y", "Y"}},
    {HDirTr, {"Left", "Right", "Right", "Right", "Right"}},
    {VBoundTr, {"Low", "High", "High", "High", "High"}},
    {RGBTr, {"Red", "Green", "Blue", "", ""}},
    {FadeTr, {"Mid", "High", "High", "High", "High"}},
    {RangeTr, {"Start", "End", "End", "End", "End"}},
    {DepthTr, {"Bottom", "Top", "Top", "Top", "Top"}},
    {BoundTr, {"Left", "Right", "Low", "High", ""}},
    {TensionTr, {"Side", "Floor", "Low", "High", ""}},
    {ZoomTr, {"Start", "In (max)", "Out (max)", "", ""}},
    {PlayerTr, {"X", "Y", "Z", "Facing", ""}},
    {InOutTr, {"In", "Out", "", "", ""}},
    {SprTr, {"Group", "Sprite", "", "", ""}},
    {SndTr, {"Group", "Sound", "", "", ""}},
    {RectTr, {"Left", "Top", "Right", "Bottom", ""}},
    {SizeTr, {"Width", "Height", "", "", ""}},
    {TableTr, {"Columns", "Rows", "", "", ""}},
};

TEST(CommonPropertyTranslatorTest, PartNamesOfEveryKind)
{
    for (const PartsCase& c : partsCases) {
        SCOPED_TRACE(c.kind);
        const KV::PropertyValueEditTranslator* translator = translatorOf(c.kind);
        ASSERT_NE(translator, nullptr);
        for (int part = 0; part < c.names.size(); ++part)
            EXPECT_EQ(translator->itemName(part), c.names.at(part)) << part;
        // The largest index must act like part 4: "Y" for PointTr, an empty name for RGBTr.
        // Narrowed to a signed int it would turn into -1.
        EXPECT_EQ(translator->itemName(UINT_MAX), c.names.last());
    }
}

TEST(CommonPropertyTranslatorTest, OneSharedVoidPointerPerKind)
{
    const QVariant point = commonPropertyTranslator(PointTr);
    EXPECT_EQ(point.userType(), int(QMetaType::VoidStar));
    EXPECT_EQ(point.value<void*>(), commonPropertyTranslator(PointTr).value<void*>());
    // Both kinds call their first part "Group", yet they need separate objects for the second.
    EXPECT_NE(translatorOf(SprTr), translatorOf(SndTr));
}

TEST(CommonPropertyTranslatorTest, UnknownKindGivesNullPointer)
{
    // Even for an unknown kind the variant holds a void pointer, so callers can unwrap it as usual
    // and test for null.
    const QVariant unknown = commonPropertyTranslator(CommonTranslator(TableTr + 1));
    EXPECT_EQ(unknown.userType(), int(QMetaType::VoidStar));
    EXPECT_EQ(unknown.value<void*>(), nullptr);
    EXPECT_EQ(translatorOf(CommonTranslator(-1)), nullptr);
}

} // namespace
