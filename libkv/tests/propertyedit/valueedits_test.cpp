// The property value editors: options and their defaults, loading without echo, the
// values each edit reports, folding and component names.
#include "kv/filebrowse/filebrowseedit.h"
#include "kv/models/propertyvalueedittranslator.h"
#include "kv/propertyedit/boolvalueedit.h"
#include "kv/propertyedit/filevalueedit.h"
#include "kv/propertyedit/floatvalueedit.h"
#include "kv/propertyedit/intvalueedit.h"
#include "kv/propertyedit/multivaluewidget.h"
#include "kv/propertyedit/optionvalueedit.h"
#include "kv/propertyedit/stringoptionvalueedit.h"
#include "kv/propertyedit/stringvalueedit.h"
#include "kv/propertyedit/textvalueedit.h"
#include "kv/propertyedit/vectorvalueedit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>

using Options = QMap<QString, QVariant>;

namespace {

using Types = QVector<KV::VectorValueEdit::ValueType>;
constexpr KV::VectorValueEdit::ValueType I = KV::VectorValueEdit::Int;
constexpr KV::VectorValueEdit::ValueType F = KV::VectorValueEdit::Float;

class ListedNames : public KV::PropertyValueEditTranslator
{
public:
    explicit ListedNames(QStringList names) : m_names(std::move(names)) {}
    // QStringList::value() gives an empty string beyond the end, so a component without a listed
    // name is simply unnamed.
    QString itemName(unsigned index) const override { return m_names.value(int(index)); }

private:
    QStringList m_names;
};

// Wraps an address the way pointer options are passed, as a void* in a QVariant. The variant holds
// the address alone, so the object must outlive the editor that reads it.
QVariant pointer(const void* p)
{
    return QVariant::fromValue(const_cast<void*>(p));
}

// Returns one component's box, or null if the box is of another kind or the index has none. The
// static_cast checks nothing: the widget must come from a VectorValueEdit. Callers use the result
// directly, so Box must match the component's type, QSpinBox for Int and QDoubleSpinBox for Float.
template <typename Box>
Box* component(QWidget* values, unsigned index)
{
    return qobject_cast<Box*>(static_cast<KV::MultiValueWidget*>(values)->itemWidget(index));
}

// One editor with its widget, and what the widget reports.
struct Row
{
    // Takes ownership of the editor. The members are built in the order they are declared below,
    // which this relies on: the parent and the editor must exist before createWidget() runs, and
    // the spy needs the editor. The spy therefore counts only what is reported after the widget
    // has been made.
    Row(KV::PropertyValueEdit* made, const Options& options = {})
        : edit(made)
        , widget(edit->createWidget(&parent, options))
        , reports(edit.get(), &KV::PropertyValueEdit::valueChanged)
    {
    }
    // The signal carries the widget first and the value second. Before the first report this is an
    // invalid QVariant, which equals none of the expected values.
    QVariant last() const { return reports.isEmpty() ? QVariant() : reports.last().at(1).value<QVariant>(); }

    // Declared first and so destroyed last, after the spy and the editor.
    QWidget parent;
    std::unique_ptr<KV::PropertyValueEdit> edit;
    QWidget* widget;
    QSignalSpy reports;
};

} // namespace

// Every type the stage properties use: a value loads without echo, and a user edit
// reports the value in the form the provider reads back.
TEST(ValueEdits, StageTypesRoundTrip)
{
    // One editor type with a value to load, an edit as a user would make it and the value that
    // must come out. The edit has to differ from the loaded value, since Qt's boxes signal only a
    // real change and the test counts on exactly one report.
    struct Case
    {
        const char* name;
        // A factory rather than an object, because the Row made for the case takes the editor over
        // and deletes it.
        std::function<KV::PropertyValueEdit*()> make;
        QVariant loaded;
        std::function<void(QWidget*)> userEdit;
        QVariant reported;
    };
    const Case cases[] = {
        {"int", [] { return new KV::IntValueEdit; }, 190,
         [](QWidget* w) { qobject_cast<QSpinBox*>(w)->setValue(-7); }, -7},
        {"float", [] { return new KV::FloatValueEdit; }, 0.125,
         [](QWidget* w) { qobject_cast<QDoubleSpinBox*>(w)->setValue(100.5); }, 100.5},
        {"bool", [] { return new KV::BoolValueEdit; }, true,
         [](QWidget* w) { qobject_cast<QCheckBox*>(w)->setChecked(false); }, false},
        {"file", [] { return new KV::FileValueEdit; }, QStringLiteral("sound/bgm.mp3"),
         [](QWidget* w) { qobject_cast<KV::FileBrowseEdit*>(w)->setValue(QStringLiteral("x.ogg")); },
         QStringLiteral("x.ogg")},
        {"int2", [] { return new KV::VectorValueEdit(Types{I, I}); }, QVariantList{0, 50},
         [](QWidget* w) { component<QSpinBox>(w, 1)->setValue(60); }, QVariantList{0, 60}},
        {"int3", [] { return new KV::VectorValueEdit(Types{I, I, I}); }, QVariantList{1, 2, 3},
         [](QWidget* w) { component<QSpinBox>(w, 1)->setValue(9); }, QVariantList{1, 9, 3}},
        {"int4", [] { return new KV::VectorValueEdit(Types{I, I, I, I}); }, QVariantList{-75, 75, 0, -25},
         [](QWidget* w) { component<QSpinBox>(w, 3)->setValue(-30); }, QVariantList{-75, 75, 0, -30}},
        // Untouched components come back exactly as loaded, however many decimals they have.
        {"float2", [] { return new KV::VectorValueEdit(Types{F, F}); }, QVariantList{0.125, 0.3333333333},
         [](QWidget* w) { component<QDoubleSpinBox>(w, 0)->setValue(2.5); }, QVariantList{2.5, 0.3333333333}},
        {"float3", [] { return new KV::VectorValueEdit(Types{F, F, F}); }, QVariantList{1.0, 0.125, 1e-9},
         [](QWidget* w) { component<QDoubleSpinBox>(w, 1)->setValue(0.5); }, QVariantList{1.0, 0.5, 1e-9}},
    };
    // For int2 the load gives {0, 50}, setting component 1 to 60 reports {0, 60}: a vector reports
    // its whole list, not the one component that changed.
    for (const Case& c : cases) {
        Row row(c.make());
        row.edit->setValue(row.widget, c.loaded);
        // Loading must be silent; otherwise showing a property would look like the user editing
        // it.
        EXPECT_TRUE(row.reports.isEmpty()) << c.name;
        c.userEdit(row.widget);
        ASSERT_EQ(row.reports.size(), 1) << c.name;
        EXPECT_EQ(row.reports.last().at(0).value<QWidget*>(), row.widget) << c.name;
        EXPECT_EQ(row.last(), c.reported) << c.name;
        // The report's form is what the editor loads.
        row.edit->setValue(row.widget, row.last());
        EXPECT_EQ(row.reports.size(), 1) << c.name;
    }
}

// Any finite float fits, in a box as narrow as one of six-digit values.
TEST(ValueEdits, FloatsTakeAnyFloatAndKeepTheirDecimalsAndWidth)
{
    Row single(new KV::FloatValueEdit);
    auto* spin = qobject_cast<QDoubleSpinBox*>(single.widget);
    single.edit->setValue(spin, 0.125);
    EXPECT_EQ(spin->value(), 0.125);
    // These are the ends of the single-precision range, about 3.4e38 either way. They must come
    // through the box unchanged and, as checked below, be its exact limits.
    for (const double value : {3.4028235e38, -3.4028235e38}) {
        single.edit->setValue(spin, value);
        EXPECT_EQ(spin->value(), value);
    }
    EXPECT_EQ(spin->maximum(), 3.4028235e38);
    EXPECT_EQ(spin->minimum(), -3.4028235e38);
    // A reference box to compare with. A spin box takes its size hint from the text of its limits,
    // here up to "-999999.000000", whereas the limits of the float range have 39 digits before the
    // point and would make the editor far too wide for a grid.
    QDoubleSpinBox sixDigits;
    sixDigits.setDecimals(6);
    sixDigits.setRange(-999999.0, 999999.0);
    EXPECT_EQ(spin->sizeHint(), sixDigits.sizeHint());
    EXPECT_EQ(spin->minimumSizeHint(), sixDigits.minimumSizeHint());
    EXPECT_LT(spin->sizeHint().width(), 200);
    EXPECT_DOUBLE_EQ(spin->singleStep(), 0.1);

    // An edited component takes the box's value; the next edit of another component
    // reports it as shown.
    Row vector(new KV::VectorValueEdit(Types{F, F}));
    // Loads {0.125, 0.2}, then edits component 1 to 0.7 and component 0 to 0.25. The last report
    // must be {0.25, 0.7}: the loaded 0.2 is kept only until its own box is edited and must not
    // come back.
    vector.edit->setValue(vector.widget, QVariantList{0.125, 0.2});
    EXPECT_EQ(component<QDoubleSpinBox>(vector.widget, 0)->value(), 0.125);
    EXPECT_EQ(component<QDoubleSpinBox>(vector.widget, 1)->maximum(), 3.4028235e38);
    component<QDoubleSpinBox>(vector.widget, 1)->setValue(0.7);
    component<QDoubleSpinBox>(vector.widget, 0)->setValue(0.25);
    EXPECT_EQ(vector.last(), QVariant(QVariantList{0.25, 0.7}));

    // Exactly, not within a tolerance.
    vector.edit->setValue(vector.widget, QVariantList{0.125, 0.3333333333});
    component<QDoubleSpinBox>(vector.widget, 0)->setValue(3.0);
    // Read as a plain double so that the comparison is exact. A value that had passed through a
    // box of six decimals would come back as 0.333333 and fail here.
    EXPECT_EQ(vector.last().toList().value(1).toDouble(), 0.3333333333);
}

TEST(ValueEdits, OptionsAndTheirDefaults)
{
    // The clamp of the initial 0 to a minimum of 5 is not reported.
    Row ints(new KV::IntValueEdit, {{QStringLiteral("minimum"), 5}});
    EXPECT_EQ(qobject_cast<QSpinBox*>(ints.widget)->value(), 5);
    EXPECT_TRUE(ints.reports.isEmpty());
    Row plain(new KV::IntValueEdit);
    // With no options the whole int range is open, so no stored value is clamped on loading.
    EXPECT_EQ(qobject_cast<QSpinBox*>(plain.widget)->minimum(), std::numeric_limits<int>::min());
    EXPECT_EQ(qobject_cast<QSpinBox*>(plain.widget)->maximum(), std::numeric_limits<int>::max());

    // Per-component keys first, then the common key; "minimum1" is not a component key.
    Row vector(new KV::VectorValueEdit(Types{F, F}), {{QStringLiteral("minimum"), 0.0},
                                                      {QStringLiteral("minimim1"), -10.0},
                                                      {QStringLiteral("minimum1"), -99.0},
                                                      {QStringLiteral("step0"), 2.0}});
    // Component 0 has no minimum key of its own and takes the common 0.0, while component 1 takes
    // -10.0 from "minimim1". The -99.0 under "minimum1" must show up in neither.
    EXPECT_EQ(component<QDoubleSpinBox>(vector.widget, 0)->minimum(), 0.0);
    EXPECT_EQ(component<QDoubleSpinBox>(vector.widget, 1)->minimum(), -10.0);
    // The step follows the same order: "step0" gives 2.0 to component 0, and component 1, with
    // neither its own key nor a common one, falls back to 0.1.
    EXPECT_EQ(component<QDoubleSpinBox>(vector.widget, 0)->singleStep(), 2.0);
    EXPECT_DOUBLE_EQ(component<QDoubleSpinBox>(vector.widget, 1)->singleStep(), 0.1);

    // A digits-only validator refuses letters; an empty one installs none.
    Row digits(new KV::StringValueEdit, {{QStringLiteral("validator"), QStringLiteral("[0-9]*")}});
    // Typed as key events on purpose: QLineEdit applies its validator to typing, but setText()
    // goes past it.
    QTest::keyClicks(digits.widget, QStringLiteral("1a2"));
    EXPECT_EQ(qobject_cast<QLineEdit*>(digits.widget)->text(), QStringLiteral("12"));
    Row free(new KV::StringValueEdit, {{QStringLiteral("validator"), QString()}});
    EXPECT_EQ(qobject_cast<QLineEdit*>(free.widget)->validator(), nullptr);

    // Items of a fixed combo box: the value is the index.
    Row option(new KV::OptionValueEdit, {{QStringLiteral("items"), QStringList{"a", "b", "c"}}});
    auto* combo = qobject_cast<QComboBox*>(option.widget);
    // Index 2 is loaded first so that going back to 0 is a real change; selecting the current
    // index again would signal nothing.
    option.edit->setValue(combo, 2);
    EXPECT_EQ(combo->currentText(), QStringLiteral("c"));
    combo->setCurrentIndex(0);
    EXPECT_EQ(option.last(), QVariant(0));

    Row text(new KV::StringOptionValueEdit, {{QStringLiteral("items"), QStringList{"one"}}});
    auto* editable = qobject_cast<QComboBox*>(text.widget);
    EXPECT_TRUE(editable->isEditable());
    // The text is not among the items. An editable box must still show it as it is, and without a
    // report.
    text.edit->setValue(editable, QStringLiteral("typed"));
    EXPECT_EQ(editable->currentText(), QStringLiteral("typed"));
    EXPECT_TRUE(text.reports.isEmpty());

    // A pointer option that holds no pointer gives no archive; the filter is read as text.
    Row file(new KV::FileValueEdit, {{QStringLiteral("baseArchive"), 12}, {QStringLiteral("filter"), "*.sff"}});
    EXPECT_NE(qobject_cast<KV::FileBrowseEdit*>(file.widget), nullptr);
}

TEST(ValueEdits, FoldingAndComponentNames)
{
    // Declared before the row, so it is still alive whenever the editor looks up a name through
    // the stored pointer.
    ListedNames names({QStringLiteral("Left"), QStringLiteral("Right")});
    Row named(new KV::VectorValueEdit(Types{F, F}), {{QStringLiteral("translator"), pointer(&names)}});
    auto* values = static_cast<KV::MultiValueWidget*>(named.widget);
    // The vector and text editors, which fold, both give 1 here; the check box at the end of the
    // test, which does not, gives 0.
    EXPECT_EQ(named.edit->capabilities(), 1u);
    EXPECT_TRUE(values->isFolded());
    // Folded, a label is cut to the first letter of the name; unfolding brings back the full
    // "Left" and "Right". The tool tip has the full name as well.
    EXPECT_EQ(values->itemLabel(0)->text(), QStringLiteral("L"));
    EXPECT_EQ(values->itemLabel(1)->text(), QStringLiteral("R"));
    named.edit->setFolded(values, false);
    EXPECT_EQ(values->itemLabel(0)->text(), QStringLiteral("Left"));
    EXPECT_EQ(values->itemLabel(1)->text(), QStringLiteral("Right"));
    EXPECT_EQ(values->itemWidget(1)->toolTip(), QStringLiteral("Right"));

    // Without a translator there are no names, so labels and tool tips stay empty even when
    // unfolded.
    Row anonymous(new KV::VectorValueEdit(Types{I, I, I}));
    auto* plain = static_cast<KV::MultiValueWidget*>(anonymous.widget);
    plain->setFolded(false);
    EXPECT_TRUE(plain->itemLabel(2)->text().isEmpty());
    EXPECT_TRUE(plain->itemWidget(2)->toolTip().isEmpty());

    Row text(new KV::TextValueEdit);
    EXPECT_EQ(text.edit->capabilities(), 1u);
    // Folded, the text box is 22 pixels high, about one line; unfolded it gains 200 and becomes
    // 222.
    EXPECT_EQ(text.widget->height(), 22);
    text.edit->setFolded(text.widget, false);
    EXPECT_EQ(text.widget->height(), 222);
    qobject_cast<QPlainTextEdit*>(text.widget)->setPlainText(QStringLiteral("two\nlines"));
    // The line break must survive in the report, as the value is the plain text of the whole box.
    EXPECT_EQ(text.last(), QVariant(QStringLiteral("two\nlines")));

    Row check(new KV::BoolValueEdit);
    EXPECT_EQ(check.edit->capabilities(), 0u);
}

// The grid gives a compound value its size hint: every component shows its whole value
// beside its letter, with the shipped style sheets as without.
TEST(ValueEdits, CompoundValuesShowEveryComponentAtTheirSize)
{
    ListedNames names({QStringLiteral("Left"), QStringLiteral("Right"), QStringLiteral("Low"), QStringLiteral("High")});
    for (const char* sheet : {"", "QAbstractSpinBox { padding: 2px 6px; border: 1px solid #888; }"}) {
        SCOPED_TRACE(sheet);
        // One value list serves all three type lists. It has four entries, so the vectors of two
        // and three components are also loaded from a list longer than they need.
        for (const Types& types : {Types{I, I, I, I}, Types{F, F}, Types{I, F, F}}) {
            Row row(new KV::VectorValueEdit(types), {{QStringLiteral("translator"), pointer(&names)}});
            // The sheet has to be set before the size hint is asked for, because its padding and
            // border take room from the text.
            row.parent.setStyleSheet(QLatin1String(sheet));
            row.edit->setValue(row.widget, QVariantList{-1500, 2500.25, -0.75, 12000});
            // Gives the widget exactly its own hint, as the grid does, so any shortfall in the
            // hint shows up as a cut number.
            row.widget->resize(row.widget->sizeHint());
            row.parent.show();
            // Showing the parent and running the events makes the layouts place the boxes; until
            // then the line edits have no meaningful width.
            QCoreApplication::processEvents();
            for (unsigned i = 0; i < unsigned(types.size()); ++i) {
                auto* box = static_cast<KV::MultiValueWidget*>(row.widget)->itemWidget(i);
                auto* spin = qobject_cast<QAbstractSpinBox*>(box);
                ASSERT_TRUE(spin);
                // The number is drawn in the line edit inside the spin box. Its width is what
                // counts, since the box's own width includes the buttons and the frame.
                const QLineEdit* line = spin->findChild<QLineEdit*>();
                ASSERT_TRUE(line);
                // Measured with the line edit's own font, so the check holds for whatever font and
                // style the platform uses.
                EXPECT_GE(line->width(), line->fontMetrics().horizontalAdvance(spin->text())) << i << " " << qPrintable(spin->text());
            }
        }
    }
}

// A component is no wider than a number of six digits (four and six decimals for reals),
// whatever its range: four of them fit a side panel.
TEST(ValueEdits, CompoundValuesAreAsWideAsShortNumbers)
{
    for (const char* sheet : {"", "QAbstractSpinBox { padding: 2px 6px; border: 1px solid #888; }"}) {
        SCOPED_TRACE(sheet);
        for (const Types& types : {Types{I, I, I, I}, Types{F, F, F}}) {
            // Looking at the first type is enough because each list here holds a single type.
            // Reals get 9999 as the limit since their six decimals already add to the width.
            const int limit = types.first() == I ? 999999 : 9999;
            // These are the common keys without an index, so they apply to every component.
            const Options six{{QStringLiteral("minimum"), -limit}, {QStringLiteral("maximum"), limit}};
            Row whole(new KV::VectorValueEdit(types));
            Row small(new KV::VectorValueEdit(types), six);
            whole.parent.setStyleSheet(QLatin1String(sheet));
            small.parent.setStyleSheet(QLatin1String(sheet));
            // Neither row is ever shown, so the style sheet must be applied by hand before the
            // hints are compared. Otherwise the padded case would not be tested.
            whole.parent.ensurePolished();
            small.parent.ensurePolished();
            // The unlimited row has to come out as wide as the limited one: the range decides what
            // can be typed, not how much room is reserved.
            EXPECT_EQ(whole.widget->sizeHint().width(), small.widget->sizeHint().width());
        }
    }
}

TEST(ValueEdits, BadValuesNeverCrash)
{
    // Not a list, a short list, more than four components, a widget of another editor.
    Row vector(new KV::VectorValueEdit(Types{I, F, I}));
    // A string yields no list, so the component stays at 0. The list {4} that follows fills
    // component 0 and leaves component 1 at 0.0; neither load is reported.
    vector.edit->setValue(vector.widget, QStringLiteral("not a list"));
    EXPECT_EQ(component<QSpinBox>(vector.widget, 0)->value(), 0);
    vector.edit->setValue(vector.widget, QVariantList{4});
    EXPECT_EQ(component<QSpinBox>(vector.widget, 0)->value(), 4);
    EXPECT_EQ(component<QDoubleSpinBox>(vector.widget, 1)->value(), 0.0);
    EXPECT_TRUE(vector.reports.isEmpty());

    Row five(new KV::VectorValueEdit(Types{I, I, I, I, I}));
    // Four is the upper limit: the fifth type gets no box, and asking for index 4 gives null
    // instead of reading past the end.
    EXPECT_EQ(static_cast<KV::MultiValueWidget*>(five.widget)->count(), 4u);
    EXPECT_EQ(static_cast<KV::MultiValueWidget*>(five.widget)->itemWidget(4), nullptr);

    Row ints(new KV::IntValueEdit);
    // A line edit is neither a spin box nor a MultiValueWidget. The editors must notice this from
    // the widget passed in and leave it alone, so its text has to stay empty.
    QLineEdit stranger;
    ints.edit->setValue(&stranger, 3);
    vector.edit->setValue(&stranger, QVariantList{1, 2, 3});
    vector.edit->setFolded(&stranger, false);
    EXPECT_TRUE(stranger.text().isEmpty());
}
