/*
 * Supplies the editor labels for the parts of compound property values, such as X and Y for a
 * point. Constant name tables are bound at compile time to small translator classes, and one
 * static object of each class sits in an array indexed by CommonTranslator. A request for a kind
 * becomes an array lookup whose result is handed out as a void pointer in a QVariant. The tables
 * hold untranslated source strings; translation happens when a part name is asked for.
 */
#include "commonpropertytranslator.h"

#include "kv/models/propertyvalueedittranslator.h"

#include <QCoreApplication>

#include <array>
#include <initializer_list>
#include <iterator>

namespace {

// The part names of one kind of value, translated in the context "QObject". Parts past the
// list have no name, except that a pair may name every part after its first with its second.
class PartNames
{
public:
    // Decides what an index at or past m_count gives: pointNames, with RepeatLast, answers X, Y, Y
    // for 0 to 2, while sizeNames, with EmptyTail, answers an empty string from index 2 on.
    enum Tail { EmptyTail, RepeatLast };

    constexpr PartNames(std::initializer_list<const char*> names, Tail tail = EmptyTail) : m_tail(tail)
    {
        // The limit is the four slots of m_names. As the tables are constexpr, a fifth name would
        // index out of range during constant evaluation and stop the build.
        for (const char* name : names)
            m_names[m_count++] = name;
    }

    QString operator[](unsigned index) const
    {
        if (index >= m_count) {
            if (m_tail == EmptyTail)
                return QString();
            // Needs at least one name, or the unsigned subtraction would wrap; each RepeatLast
            // table below has two.
            index = m_count - 1;
        }
        // Translated on each call, so a language change shows the next time the name is asked for.
        // The context must equal the one in QT_TRANSLATE_NOOP, which marks the literals for
        // extraction and leaves them unchanged.
        return QCoreApplication::translate("QObject", m_names[index]);
    }

private:
    std::array<const char*, 4> m_names{};
    unsigned m_count = 0;
    Tail m_tail;
};

constexpr PartNames pointNames{{QT_TRANSLATE_NOOP("QObject", "X"), QT_TRANSLATE_NOOP("QObject", "Y")},
                               PartNames::RepeatLast};
constexpr PartNames hDirNames{{QT_TRANSLATE_NOOP("QObject", "Left"), QT_TRANSLATE_NOOP("QObject", "Right")},
                              PartNames::RepeatLast};
constexpr PartNames vBoundNames{{QT_TRANSLATE_NOOP("QObject", "Low"), QT_TRANSLATE_NOOP("QObject", "High")},
                                PartNames::RepeatLast};
constexpr PartNames rgbNames{{QT_TRANSLATE_NOOP("QObject", "Red"), QT_TRANSLATE_NOOP("QObject", "Green"),
                              QT_TRANSLATE_NOOP("QObject", "Blue")}};
constexpr PartNames fadeNames{{QT_TRANSLATE_NOOP("QObject", "Mid"), QT_TRANSLATE_NOOP("QObject", "High")},
                              PartNames::RepeatLast};
constexpr PartNames rangeNames{{QT_TRANSLATE_NOOP("QObject", "Start"), QT_TRANSLATE_NOOP("QObject", "End")},
                               PartNames::RepeatLast};
constexpr PartNames depthNames{{QT_TRANSLATE_NOOP("QObject", "Bottom"), QT_TRANSLATE_NOOP("QObject", "Top")},
                               PartNames::RepeatLast};
constexpr PartNames boundNames{{QT_TRANSLATE_NOOP("QObject", "Left"), QT_TRANSLATE_NOOP("QObject", "Right"),
                                QT_TRANSLATE_NOOP("QObject", "Low"), QT_TRANSLATE_NOOP("QObject", "High")}};
constexpr PartNames tensionNames{{QT_TRANSLATE_NOOP("QObject", "Side"), QT_TRANSLATE_NOOP("QObject", "Floor"),
                                  QT_TRANSLATE_NOOP("QObject", "Low"), QT_TRANSLATE_NOOP("QObject", "High")}};
constexpr PartNames zoomNames{{QT_TRANSLATE_NOOP("QObject", "Start"), QT_TRANSLATE_NOOP("QObject", "In (max)"),
                               QT_TRANSLATE_NOOP("QObject", "Out (max)")}};
constexpr PartNames playerNames{{QT_TRANSLATE_NOOP("QObject", "X"), QT_TRANSLATE_NOOP("QObject", "Y"),
                                 QT_TRANSLATE_NOOP("QObject", "Z"), QT_TRANSLATE_NOOP("QObject", "Facing")}};
constexpr PartNames inOutNames{{QT_TRANSLATE_NOOP("QObject", "In"), QT_TRANSLATE_NOOP("QObject", "Out")}};
constexpr PartNames sprNames{{QT_TRANSLATE_NOOP("QObject", "Group"), QT_TRANSLATE_NOOP("QObject", "Sprite")}};
constexpr PartNames sndNames{{QT_TRANSLATE_NOOP("QObject", "Group"), QT_TRANSLATE_NOOP("QObject", "Sound")}};
constexpr PartNames rectNames{{QT_TRANSLATE_NOOP("QObject", "Left"), QT_TRANSLATE_NOOP("QObject", "Top"),
                               QT_TRANSLATE_NOOP("QObject", "Right"), QT_TRANSLATE_NOOP("QObject", "Bottom")}};
constexpr PartNames sizeNames{{QT_TRANSLATE_NOOP("QObject", "Width"), QT_TRANSLATE_NOOP("QObject", "Height")}};
constexpr PartNames tableNames{{QT_TRANSLATE_NOOP("QObject", "Columns"), QT_TRANSLATE_NOOP("QObject", "Rows")}};

// One translator class per kind of value; they differ only in their names.
template <const PartNames& names>
class NamedPartsTranslator final : public KV::PropertyValueEditTranslator
{
public:
    // The table is a template argument, so the object stores no pointer to it and can be default
    // constructed.
    QString itemName(unsigned index) const override { return names[index]; }
};

using PointTranslator = NamedPartsTranslator<pointNames>;
using HDirTranslator = NamedPartsTranslator<hDirNames>;
using VBoundTranslator = NamedPartsTranslator<vBoundNames>;
using RGBTranslator = NamedPartsTranslator<rgbNames>;
using FadeTranslator = NamedPartsTranslator<fadeNames>;
using RangeTranslator = NamedPartsTranslator<rangeNames>;
using DepthTranslator = NamedPartsTranslator<depthNames>;
using BoundTranslator = NamedPartsTranslator<boundNames>;
using TensionTranslator = NamedPartsTranslator<tensionNames>;
using ZoomTranslator = NamedPartsTranslator<zoomNames>;
using PlayerTranslator = NamedPartsTranslator<playerNames>;
using InOutTranslator = NamedPartsTranslator<inOutNames>;
using SprTranslator = NamedPartsTranslator<sprNames>;
using SndTranslator = NamedPartsTranslator<sndNames>;
using RectTranslator = NamedPartsTranslator<rectNames>;
using SizeTranslator = NamedPartsTranslator<sizeNames>;
using TableTranslator = NamedPartsTranslator<tableNames>;

// The function statics are built on the first call and keep their addresses, which is what lets
// callers compare translators by pointer. The caller must not delete the result.
KV::PropertyValueEditTranslator* translatorOf(CommonTranslator kind)
{
    // Never destroyed before exit: property grids may hold them until then.
    static PointTranslator s_ptTr;
    static HDirTranslator s_hDirTr;
    static VBoundTranslator s_vBoundTr;
    static RGBTranslator s_rgbTr;
    static FadeTranslator s_fadeTr;
    static RangeTranslator s_rangeTr;
    static DepthTranslator s_depthTr;
    static BoundTranslator s_boundTr;
    static TensionTranslator s_tensionTr;
    static ZoomTranslator s_zoomTr;
    static PlayerTranslator s_playerTr;
    static InOutTranslator s_inOutTr;
    static SprTranslator s_sprTr;
    static SndTranslator s_sndTr;
    static RectTranslator s_rectTr;
    static SizeTranslator s_sizeTr;
    static TableTranslator s_tableTr;
    // Indexed by the enum value, so the order must follow CommonTranslator: PointTr is 0 and picks
    // s_ptTr, TableTr is 16 and picks s_tableTr.
    static KV::PropertyValueEditTranslator* const translators[] = {
        &s_ptTr,    &s_hDirTr,      &s_vBoundTr, &s_rgbTr,    &s_fadeTr, &s_rangeTr,
        &s_depthTr, &s_boundTr,     &s_tensionTr, &s_zoomTr,  &s_playerTr, &s_inOutTr,
        &s_sprTr,   &s_sndTr,       &s_rectTr,   &s_sizeTr,   &s_tableTr,
    };
    // Compares counts only, 17 entries against 16 + 1; two swapped entries would still compile.
    static_assert(std::size(translators) == TableTr + 1, "one translator per kind");
    // The cast turns a negative value into a large one, so a single comparison rejects both ends.
    return unsigned(kind) < std::size(translators) ? translators[kind] : nullptr;
}

} // namespace

QVariant commonPropertyTranslator(CommonTranslator kind)
{
    // The pointer is already of the base type when it becomes void*, so a reader must cast it back
    // to KV::PropertyValueEditTranslator* and no other type. For an unknown kind the QVariant is
    // valid but holds null.
    return QVariant::fromValue(static_cast<void*>(translatorOf(kind)));
}
