/*
 * Keeps a set of declared controls and the background controllers of a definition document in
 * step, in both directions. Values go out as signals from updateRange through defPosChanged to
 * posChanged; user changes come back through the Changed slots, which write to the model.
 * m_updating counts the pushes and writes in progress, and while it is above zero those slots
 * write nothing, so a pushed value is not taken for user input. Number, type and flag edits run
 * through edit(), which re-reads the selection afterwards; name edits only look the current
 * objects up again. The model holds the current indexes, and m_definition and m_controller are
 * derived from them.
 */
#include "stage/mcontrollereditor.h"

#include "background/mbackgroundcontroller.h"
#include "background/mbackgroundcontrollerdef.h"
#include "background/mbackgroundcontrollers.h"
#include "parser/mdescriptorids.h"
#include "texts/mtranslator.h"

#include "kv/code/codedocument.h"
#include "kv/core/interface.h"
#include "kv/editor/actiontable.h"
#include "kv/editor/editor.h"
#include "kv/widgets/control.h"
#include "kv/widgets/menu.h"

#include <QAbstractSlider>
#include <QAction>
#include <QCoreApplication>
#include <QMessageBox>
#include <QWidget>

#include <algorithm>
#include <climits>
#include <cmath>
#include <iterator>

namespace {

using Control = KV::Control;
using WidgetControl = KV::WidgetControl;

const char* const allowBackgrounds[] = {"backgrounds", nullptr};

// The combo's order is not the keyword order: by type minus Null, and back.
const int s_ctrlTypeIndex[] = {0, 3, 6, 7, 4, 5, 2, 1, 8, 9};
// Must stay the exact inverse of s_ctrlTypeIndex. For example, row 3 is Anim here, and the 3 in
// the table above stands at offset 1, so Anim has to be Null + 1. Adding or moving a type means
// changing both tables and the combo's texts below.
const int s_ctrlIndexType[] = {
    MDescriptorIds::Controller::Null,   MDescriptorIds::Controller::Enable, MDescriptorIds::Controller::Visible,
    MDescriptorIds::Controller::Anim,   MDescriptorIds::Controller::PosSet, MDescriptorIds::Controller::PosAdd,
    MDescriptorIds::Controller::VelSet, MDescriptorIds::Controller::VelAdd, MDescriptorIds::Controller::SinX,
    MDescriptorIds::Controller::SinY};
// One text id for each combo row, in the row order of s_ctrlIndexType, followed by -1. A different
// order would show one type's text and store another type.
const int extraType[] = {190, 196, 197, 192, 198, 199, 200, 201, 202, 203, -1};

// Entry i belongs to ID box i + 2. The first box has no entry because it follows enabled(bool)
// instead.
const char* const idEnabledSignals[] = {
    SIGNAL(id2Enabled(bool)), SIGNAL(id3Enabled(bool)), SIGNAL(id4Enabled(bool)),
    SIGNAL(id5Enabled(bool)), SIGNAL(id6Enabled(bool)), SIGNAL(id7Enabled(bool)),
    SIGNAL(id8Enabled(bool)), SIGNAL(id9Enabled(bool)), SIGNAL(id10Enabled(bool)),
};

// Member pointers let emitIDs send the ten separate signals from one loop; entry i must be the
// signal of ID slot i.
void (MControllerEditor::*const setIDSignals[])(int) = {
    &MControllerEditor::setDefID1, &MControllerEditor::setDefID2, &MControllerEditor::setDefID3,
    &MControllerEditor::setDefID4, &MControllerEditor::setDefID5, &MControllerEditor::setDefID6,
    &MControllerEditor::setDefID7, &MControllerEditor::setDefID8, &MControllerEditor::setDefID9,
    &MControllerEditor::setDefID10,
};

// The same nine signals as idEnabledSignals, in the same order, but as callable members: the
// strings declare the connections, these emit.
void (MControllerEditor::*const idEnabled[])(bool) = {
    &MControllerEditor::id2Enabled, &MControllerEditor::id3Enabled, &MControllerEditor::id4Enabled,
    &MControllerEditor::id5Enabled, &MControllerEditor::id6Enabled, &MControllerEditor::id7Enabled,
    &MControllerEditor::id8Enabled, &MControllerEditor::id9Enabled, &MControllerEditor::id10Enabled,
};

// -1 marks an unused ID slot, so this array shows every ID box as empty when there is no
// definition.
const int unusedIDs[MBackgroundControllerDef::IdCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

// NaN on either side counts as a difference, even when both are NaN. A caller that treats two
// absent values as equal has to test for that itself, as axisChanged does. Otherwise the tolerance
// is an absolute 1e-12.
bool differs(double current, double value)
{
    return std::isnan(current) || std::isnan(value) || std::fabs(current - value) > 1e-12;
}

// The range test holds only while VelSet, VelAdd, PosSet and PosAdd are neighbours in the enum
// with VelSet first and PosAdd last.
bool isAxisType(unsigned type)
{
    return type >= MDescriptorIds::Controller::VelSet && type <= MDescriptorIds::Controller::PosAdd;
}

} // namespace

MControllerEditor::MControllerEditor()
{
    // Without an interface nothing is declared and m_menu stays null, which the delete in the
    // destructor accepts.
    if (!m_interface)
        return;
    declareActions();
    deferControls();
}

MControllerEditor::~MControllerEditor()
{
    delete m_menu;
}

const char* MControllerEditor::name() const
{
    return "controllers";
}

QString MControllerEditor::displayName() const
{
    return MTranslator::instance()->trText(195);
}

bool MControllerEditor::isModified() const
{
    return m_controllers && m_controllers->isModified();
}

// The object deletes itself, so it must have been created with new and must not be touched after
// this call.
void MControllerEditor::release()
{
    delete this;
}

unsigned MControllerEditor::typeOfIndex(int index)
{
    return index >= 0 && index < int(std::size(s_ctrlIndexType)) ? unsigned(s_ctrlIndexType[index])
                                                                  : unsigned(MDescriptorIds::Controller::Null);
}

int MControllerEditor::indexOfType(unsigned type)
{
    // The subtraction is unsigned, so a type below Null wraps to a huge offset and the single
    // upper bound check rejects it as well. Null - 1, for instance, gives UINT_MAX and therefore
    // index 0.
    const unsigned offset = type - MDescriptorIds::Controller::Null;
    return offset < std::size(s_ctrlTypeIndex) ? s_ctrlTypeIndex[offset] : 0;
}

// Only adding a definition hangs on defEnabled, which is on as soon as there is a model. The other
// three actions need a current definition and follow enabled, so an empty list still offers the
// way to its first entry.
void MControllerEditor::declareActions()
{
    using Table = KV::ActionTable;
    const char* on = SIGNAL(enabled(bool));
    m_menu = new KV::Menu;
    Table(*m_interface, allowBackgrounds, MTranslator::instance(), this)
        .make({{Table::InMenu, "bgctrls_def_add", 213, false, SLOT(addDef()), SIGNAL(defEnabled(bool))},
               {Table::InMenu, "bgctrls_def_delete", 214, false, SLOT(delDef()), on},
               {Table::Separator},
               {Table::InMenu, "bgctrls_add", 215, false, SLOT(add()), on},
               {Table::InMenu, "bgctrls_delete", 216, false, SLOT(del()), on}},
              m_menu);
    // When there is no "backgrounds" menu, m_menu still exists but is attached nowhere; the
    // destructor deletes it in both cases.
    if (KV::Menu* backgrounds = m_interface->menu("backgrounds"))
        backgrounds->addMenu(m_menu);
}

// Each declaration ties a widget to this object by up to three names: the slot that receives the
// user's change, the signal that pushes a value in, and the signal that enables it. The lambdas
// differ only in the widget kind and its limits. Widgets whose visibility depends on the
// controller type are also kept in m_valueWidgets for typeChanged().
void MControllerEditor::createControls()
{
    const KV::Translator* texts = MTranslator::instance();
    KV::Interface* iface = m_interface;
    const auto declare = [iface](const char* name, const Control& declaration) {
        return iface->control(QLatin1String(name), declaration);
    };
    const auto head = [this](Control::Type type, const char* slot, const char* setter, const char* enable) {
        return WidgetControl::make(type, this, slot, setter, enable);
    };
    const auto label = [&](const char* name, unsigned textId) {
        return declare(name, WidgetControl::Text::make(head(Control::Label, nullptr, nullptr, nullptr), texts, textId)
                                 .declaration());
    };
    const auto textLabel = [&](const char* name, const char* setter) {
        declare(name, head(Control::Label, nullptr, setter, nullptr).declaration());
    };
    const auto scrollBar = [&](const char* name, const char* slot, const char* setter, const char* enable) {
        declare(name, head(Control::ScrollBar, slot, setter, enable).declaration());
    };
    const auto spinBox = [&](const char* name, const char* slot, const char* setter, const char* enable) {
        return declare(name,
                       WidgetControl::SpinBox::make(head(Control::SpinBox, slot, setter, enable), INT_MIN, INT_MAX)
                           .declaration());
    };
    const auto realSpinBox = [&](const char* name, const char* slot, const char* setter) {
        return declare(name, WidgetControl::DoubleSpinBox::make(
                                 head(Control::DoubleSpinBox, slot, setter, SIGNAL(ctrlEnabled(bool))), -999999.0,
                                 999999.0, 1.0)
                                 .declaration());
    };
    const auto checkBox = [&](const char* name, unsigned textId, const char* slot, const char* setter,
                              const char* enable) {
        return declare(name,
                       WidgetControl::Text::make(head(Control::CheckBox, slot, setter, enable), texts, textId)
                           .declaration());
    };
    // The pattern accepts an empty name but no comma and no square bracket.
    const auto nameEdit = [&](const char* name, const char* slot, const char* setter, const char* enable) {
        declare(name, WidgetControl::LineEdit::make(head(Control::LineEdit, slot, setter, enable), "^[^,\\[\\]]*$")
                          .declaration());
    };
    const char* on = SIGNAL(enabled(bool));
    const char* ctrlOn = SIGNAL(ctrlEnabled(bool));

    scrollBar("bgctrls_def_sel", SLOT(defPosChanged(int)), SIGNAL(setDefPos(int)), on);
    textLabel("bgctrls_def_sel_lb", SIGNAL(setDefPosText(QString)));
    declare("bgctrls_def_ids",
            WidgetControl::Text::make(head(Control::GroupBox, nullptr, nullptr, nullptr), texts, 204).declaration());
    static const char* const idNames[] = {"bgctrls_def_id_1", "bgctrls_def_id_2", "bgctrls_def_id_3",
                                          "bgctrls_def_id_4", "bgctrls_def_id_5", "bgctrls_def_id_6",
                                          "bgctrls_def_id_7", "bgctrls_def_id_8", "bgctrls_def_id_9",
                                          "bgctrls_def_id_10"};
    static const char* const idSlots[] = {SLOT(defID1Changed(int)), SLOT(defID2Changed(int)), SLOT(defID3Changed(int)),
                                          SLOT(defID4Changed(int)), SLOT(defID5Changed(int)), SLOT(defID6Changed(int)),
                                          SLOT(defID7Changed(int)), SLOT(defID8Changed(int)), SLOT(defID9Changed(int)),
                                          SLOT(defID10Changed(int))};
    static const char* const idSetters[] = {SIGNAL(setDefID1(int)), SIGNAL(setDefID2(int)), SIGNAL(setDefID3(int)),
                                            SIGNAL(setDefID4(int)), SIGNAL(setDefID5(int)), SIGNAL(setDefID6(int)),
                                            SIGNAL(setDefID7(int)), SIGNAL(setDefID8(int)), SIGNAL(setDefID9(int)),
                                            SIGNAL(setDefID10(int))};
    // The first ID box is usable whenever a definition is current; box i + 1 waits for its own
    // signal, which emitIDsEnabled sends once the slot before it is filled.
    for (int i = 0; i < MBackgroundControllerDef::IdCount; ++i)
        spinBox(idNames[i], idSlots[i], idSetters[i], i == 0 ? on : idEnabledSignals[i - 1]);
    label("bgctrls_def_name_lb", 124);
    nameEdit("bgctrls_def_name", SLOT(defNameChanged(QString)), SIGNAL(setDefName(QString)), on);
    label("bgctrls_def_loop_lb", 207);
    spinBox("bgctrls_def_loop", SLOT(defLoopTimeChanged(int)), SIGNAL(setDefLoopTime(int)), on);

    scrollBar("bgctrls_sel", SLOT(posChanged(int)), SIGNAL(setPos(int)), ctrlOn);
    textLabel("bgctrls_sel_lb", SIGNAL(setPosText(QString)));
    label("bgctrls_type_lb", 123);
    declare("bgctrls_type", WidgetControl::ComboBox::make(head(Control::ComboBox, SLOT(typeChanged(int)),
                                                               SIGNAL(setType(int)), ctrlOn),
                                                          texts, extraType, false)
                                .declaration());
    label("bgctrls_name_lb", 124);
    nameEdit("bgctrls_name", SLOT(nameChanged(QString)), SIGNAL(setName(QString)), ctrlOn);
    declare("bgctrls_time",
            WidgetControl::Text::make(head(Control::GroupBox, nullptr, nullptr, nullptr), texts, 208).declaration());
    label("bgctrls_start_lb", 209);
    label("bgctrls_end_lb", 210);
    label("bgctrls_loop_lb", 211);
    label("bgctrls_start_time_lb", 205);
    spinBox("bgctrls_start_time", SLOT(startTimeChanged(int)), SIGNAL(setStartTime(int)), ctrlOn);
    label("bgctrls_end_time_lb", 206);
    spinBox("bgctrls_end_time", SLOT(endTimeChanged(int)), SIGNAL(setEndTime(int)), ctrlOn);
    label("bgctrls_loop_time_lb", 207);
    spinBox("bgctrls_loop_time", SLOT(loopTimeChanged(int)), SIGNAL(setLoopTime(int)), ctrlOn);

    m_valueWidgets[BoolWidget] = checkBox("bgctrls_bool", 212, SLOT(boolChanged(bool)), SIGNAL(setBool(bool)), ctrlOn);
    m_valueWidgets[AnimLabel] = label("bgctrls_anim_no_lb", 125);
    m_valueWidgets[AnimWidget] =
        spinBox("bgctrls_anim_no", SLOT(intValueChanged(int)), SIGNAL(setIntValue(int)), ctrlOn);
    // The x and y check boxes have no enabling signal. posChanged enables them and
    // emitControllerCleared disables them directly, while their spin boxes follow ctrlEnabled and
    // are then narrowed by showAxes.
    m_valueWidgets[XCheck] = checkBox("bgctrls_x_lb", 114, SLOT(boolXChanged(bool)), SIGNAL(setBoolX(bool)), nullptr);
    m_valueWidgets[XWidget] = realSpinBox("bgctrls_x", SLOT(floatValue1Changed(double)), SIGNAL(setFloatValue1(double)));
    m_valueWidgets[YCheck] = checkBox("bgctrls_y_lb", 115, SLOT(boolYChanged(bool)), SIGNAL(setBoolY(bool)), nullptr);
    m_valueWidgets[YWidget] = realSpinBox("bgctrls_y", SLOT(floatValue2Changed(double)), SIGNAL(setFloatValue2(double)));
    // Amplitude and period share slots and signals with x and y, because they are stored in the
    // same floatValue entries 0 and 1. Both widgets of a pair receive each pushed value, but
    // typeChanged() shows only the one that fits the controller type.
    m_valueWidgets[AmplLabel] = label("bgctrls_ampl_lb", 155);
    m_valueWidgets[AmplWidget] =
        realSpinBox("bgctrls_ampl", SLOT(floatValue1Changed(double)), SIGNAL(setFloatValue1(double)));
    m_valueWidgets[PeriodLabel] = label("bgctrls_period_lb", 156);
    m_valueWidgets[PeriodWidget] =
        realSpinBox("bgctrls_period", SLOT(floatValue2Changed(double)), SIGNAL(setFloatValue2(double)));
    m_valueWidgets[OffsetLabel] = label("bgctrls_offset_lb", 157);
    m_valueWidgets[OffsetWidget] =
        realSpinBox("bgctrls_offset", SLOT(floatValue3Changed(double)), SIGNAL(setFloatValue3(double)));
}

void MControllerEditor::retranslate()
{
    KV::trMenu(m_menu, *MTranslator::instance(), 195);
}

// While active, the visibility of the "backgrounds" editor is passed straight on to defEnabled and
// enabled. Without that editor both are switched off.
void MControllerEditor::engineSwitched(bool active)
{
    KV::Editor* backgrounds = m_interface ? m_interface->editor("backgrounds") : nullptr;
    if (!backgrounds) {
        emit defEnabled(false);
        emit enabled(false);
        return;
    }
    if (active) {
        // Qt::UniqueConnection keeps repeated activation from connecting twice, which would emit
        // every change twice.
        connect(backgrounds, &KV::Editor::visible, this, &MControllerEditor::defEnabled, Qt::UniqueConnection);
        connect(backgrounds, &KV::Editor::visible, this, &MControllerEditor::enabled, Qt::UniqueConnection);
    } else {
        disconnect(backgrounds, &KV::Editor::visible, this, &MControllerEditor::defEnabled);
        disconnect(backgrounds, &KV::Editor::visible, this, &MControllerEditor::enabled);
    }
    // The connection reports only later changes, so the present visibility is read from the action
    // and sent once here. A missing action counts as hidden.
    const QAction* action = backgrounds->action();
    const bool shown = action && action->isVisible();
    emit defEnabled(shown);
    emit enabled(shown);
}

void MControllerEditor::activate()
{
    // addDef, add, delDef and del do nothing until this flag is set.
    m_active = true;
    // New controls show the controllers already there.
    if (makeControls())
        updateRange();
}

// Swaps the model. The previous one is still asked for its document here, so it must be alive
// until this call has returned.
void MControllerEditor::setControllers(MBackgroundControllers* controllers)
{
    if (m_controllers) {
        KV::CodeDocument* old = m_controllers->document();
        disconnect(old, &QTextDocument::contentsChanged, this, &MControllerEditor::codeChanged);
        disconnect(old, &QTextDocument::modificationChanged, this, &MControllerEditor::modified);
    }
    m_controllers = controllers;
    // Both pointers belong to the previous model and have to go before updateRange() reads
    // anything.
    m_definition = nullptr;
    m_controller = nullptr;
    if (!m_controllers) {
        updateRange();
        return;
    }
    // The group has to be chosen before updateRange(), since the count and the current index are
    // those of the model's current type.
    if (!m_type.isEmpty())
        m_controllers->setCurrentType(m_type);
    updateRange();
    KV::CodeDocument* document = m_controllers->document();
    connect(document, &QTextDocument::contentsChanged, this, &MControllerEditor::codeChanged);
    connect(document, &QTextDocument::modificationChanged, this, &MControllerEditor::modified);
}

void MControllerEditor::setControllerType(const QString& word)
{
    // The word is kept even when there is no model yet; setControllers applies it to the next one.
    m_type = word;
    if (!m_controllers)
        return;
    m_controllers->setCurrentType(word);
    updateRange();
}

QWidget* MControllerEditor::control(const char* name) const
{
    return m_interface ? m_interface->control(QLatin1String(name)) : nullptr;
}

int MControllerEditor::definitionCount() const
{
    return m_controllers ? m_controllers->currentList().size() : 0;
}

int MControllerEditor::controllerCount() const
{
    return m_definition ? m_definition->controllers().size() : 0;
}

bool MControllerEditor::hasCurrentController() const
{
    return m_definition && m_definition->currentIndex() < controllerCount();
}

// Clamps the model's current index to the list, then pushes the selection out. With index 4 and a
// count that fell from 5 to 4, the index becomes 3; with an empty list it becomes 0, and
// defPosChanged then finds 0 out of range and clears the controls.
void MControllerEditor::updateRange()
{
    const int count = definitionCount();
    if (auto* bar = qobject_cast<QAbstractSlider*>(control("bgctrls_def_sel"))) {
        // Changing the slider's range can move its value and call defPosChanged at once, so the
        // guard stays up until the range and the position agree.
        ++m_updating;
        bar->setRange(0, qMax(count - 1, 0));
        if (m_controllers) {
            if (m_controllers->currentIndex() >= count)
                m_controllers->setCurrentIndex(qMax(count - 1, 0));
            emit setDefPos(m_controllers->currentIndex());
        }
        // The guard must be down again before defPosChanged below, which returns at once while it
        // is up. Called from inside another guarded section, this method therefore sets range and
        // position but does not reload the definition.
        --m_updating;
    } else if (m_controllers && m_controllers->currentIndex() >= count) {
        m_controllers->setCurrentIndex(qMax(count - 1, 0));
    }
    updateEnabled();
    defPosChanged(m_controllers ? m_controllers->currentIndex() : 0);
}

// Serves both as the slider's slot and as the second step of updateRange(). An index outside the
// list means there is no current definition.
void MControllerEditor::defPosChanged(int index)
{
    if (m_updating)
        return;
    if (index < 0 || index >= definitionCount()) {
        // The pointers are cleared before the empty values go out. The guard is not up here, so
        // the widgets' change slots do run, and it is the null pointers that make them return
        // without writing.
        m_controller = nullptr;
        m_definition = nullptr;
        updateCtrlRange();
        emitDefinitionCleared();
        emitControllerCleared();
        return;
    }
    m_controllers->setCurrentIndex(index);
    m_definition = m_controllers->currentList().at(index);
    ++m_updating;
    // Positions are shown from 1, so index 0 of three definitions reads "1 / 3".
    emit setDefPosText(QStringLiteral("%1 / %2").arg(index + 1).arg(definitionCount()));
    emit setDefName(m_definition->name());
    emit setDefLoopTime(m_definition->loopTime());
    emitIDs(m_definition->ids());
    // Inside the guard this sets the lower slider and the enabled states, but its own posChanged
    // call returns at once. That is why posChanged is called again below, after the guard is
    // released.
    updateCtrlRange();
    // A definition without controllers gives 0 here, which posChanged treats as out of range and
    // answers by clearing the controls.
    const int pos = m_definition->currentIndex() < controllerCount() ? m_definition->currentIndex() : 0;
    emit setPos(pos);
    --m_updating;
    posChanged(pos);
}

// Reads IdCount entries, so the array must be full length, with -1 in the unused slots.
void MControllerEditor::emitIDs(const int* ids)
{
    for (int i = 0; i < MBackgroundControllerDef::IdCount; ++i) {
        const auto signal = setIDSignals[i];
        emit(this->*signal)(ids[i]);
    }
}

void MControllerEditor::emitDefinitionCleared()
{
    emit setDefPosText(QStringLiteral("0 / 0"));
    emit setDefName(QString());
    emit setDefLoopTime(-1);
    emitIDs(unusedIDs);
}

// Does for the controllers of the current definition what updateRange() does for the definitions.
// The clamp is needed with and without the slider, since the controls may not have been made yet.
void MControllerEditor::updateCtrlRange()
{
    if (auto* bar = qobject_cast<QAbstractSlider*>(control("bgctrls_sel"))) {
        const int maximum = qMax(controllerCount() - 1, 0);
        ++m_updating;
        bar->setRange(0, maximum);
        if (m_definition) {
            if (m_definition->currentIndex() > maximum)
                m_definition->setCurrentIndex(maximum);
            emit setPos(m_definition->currentIndex());
        }
        --m_updating;
    } else if (m_definition && m_definition->currentIndex() >= controllerCount()) {
        m_definition->setCurrentIndex(qMax(controllerCount() - 1, 0));
    }
    // Runs before posChanged on purpose: ctrlEnabled(true) switches on the x and y spin boxes too,
    // and posChanged then switches off those whose value is absent.
    updateCtrlEnabled();
    if (m_definition)
        posChanged(m_definition->currentIndex());
    else
        typeChanged();
}

void MControllerEditor::posChanged(int index)
{
    if (m_updating)
        return;
    if (index >= 0 && index < controllerCount()) {
        m_definition->setCurrentIndex(index);
        m_controller = m_definition->controllers().at(index);
        const MBackgroundController::Settings& s = m_controller->settings();
        // The guard also protects the reference s: no slot may write to the controller while its
        // settings are still being sent out.
        ++m_updating;
        emit setPosText(QStringLiteral("%1 / %2").arg(index + 1).arg(controllerCount()));
        emit setName(m_controller->name());
        emit setType(indexOfType(s.type));
        emit setStartTime(s.startTime);
        emit setEndTime(s.endTime);
        emit setLoopTime(s.loopTime);
        emit setBool(s.intValue != 0);
        emit setIntValue(s.intValue);
        // NaN means the value is absent. The spin boxes get 0.0 instead, and for x and y the check
        // box tells an absent value from a real zero.
        emit setFloatValue1(std::isnan(s.floatValue[0]) ? 0.0 : s.floatValue[0]);
        emit setFloatValue2(std::isnan(s.floatValue[1]) ? 0.0 : s.floatValue[1]);
        emit setFloatValue3(std::isnan(s.floatValue[2]) ? 0.0 : s.floatValue[2]);
        if (isAxisType(s.type))
            showAxes(!std::isnan(s.floatValue[0]), !std::isnan(s.floatValue[1]));
        if (m_valueWidgets[XCheck])
            m_valueWidgets[XCheck]->setEnabled(true);
        if (m_valueWidgets[YCheck])
            m_valueWidgets[YCheck]->setEnabled(true);
        --m_updating;
    } else {
        m_controller = nullptr;
        emitControllerCleared();
    }
    // The ID boxes are enabled from m_definition, which defPosChanged may have just changed, so
    // the states are sent again here.
    updateEnabled();
    typeChanged();
}

// The caller must have set m_controller to null first, because the signals reach the change slots
// and only the missing controller keeps those from writing the empty values.
void MControllerEditor::emitControllerCleared()
{
    emit setPosText(QStringLiteral("0 / 0"));
    emit setName(QString());
    emit setType(0);
    emit setStartTime(-1);
    emit setEndTime(-1);
    emit setLoopTime(-1);
    emit setBool(false);
    emit setIntValue(0);
    emit setFloatValue1(0.0);
    emit setFloatValue2(0.0);
    emit setFloatValue3(0.0);
    for (ValueWidget widget : {XWidget, YWidget, XCheck, YCheck}) {
        if (m_valueWidgets[widget])
            m_valueWidgets[widget]->setEnabled(false);
    }
}

// Must run with the guard up, as in posChanged. The check box signals can come back through
// axisChanged, which would otherwise write a value for an axis that was only being displayed.
void MControllerEditor::showAxes(bool xSet, bool ySet)
{
    setAxisWidget(XWidget, xSet);
    setAxisWidget(YWidget, ySet);
    emit setBoolX(xSet);
    emit setBoolY(ySet);
}

void MControllerEditor::setAxisWidget(ValueWidget widget, bool on)
{
    if (m_valueWidgets[widget])
        m_valueWidgets[widget]->setEnabled(on);
}

// Every value widget starts as hidden and the type picks the ones to show, so the Null type or no
// controller leaves none. Widgets that have not been created are null and are skipped.
void MControllerEditor::typeChanged()
{
    const unsigned type = m_controller ? m_controller->type() : unsigned(MDescriptorIds::Controller::Null);
    bool shown[ValueWidgetCount] = {};
    switch (type) {
    case MDescriptorIds::Controller::Enable:
    case MDescriptorIds::Controller::Visible:
        shown[BoolWidget] = true;
        break;
    case MDescriptorIds::Controller::Anim:
        shown[AnimLabel] = shown[AnimWidget] = true;
        break;
    case MDescriptorIds::Controller::PosSet:
    case MDescriptorIds::Controller::PosAdd:
    case MDescriptorIds::Controller::VelSet:
    case MDescriptorIds::Controller::VelAdd:
        shown[XCheck] = shown[XWidget] = shown[YCheck] = shown[YWidget] = true;
        break;
    case MDescriptorIds::Controller::SinX:
    case MDescriptorIds::Controller::SinY:
        // Relies on the enum order: the entries from AmplLabel to OffsetWidget, 7 to 12, are the
        // six sine widgets. A new entry placed after AmplLabel would be shown for SinX and SinY
        // too.
        std::fill(shown + AmplLabel, shown + ValueWidgetCount, true);
        break;
    default:
        break;
    }
    for (int i = 0; i < ValueWidgetCount; ++i) {
        if (m_valueWidgets[i])
            m_valueWidgets[i]->setVisible(shown[i]);
    }
}

// defEnabled needs only a model, whereas enabled also needs a definition at the current index.
// With an empty list 0 < 0 is false, so adding a definition remains possible while everything that
// edits one is off.
void MControllerEditor::updateEnabled()
{
    const bool flag = m_controllers && m_controllers->currentIndex() < definitionCount();
    emit enabled(flag);
    emit defEnabled(m_controllers != nullptr);
    emitIDsEnabled(m_definition ? m_definition->ids() : nullptr);
}

// A box opens only when the slot before it is in use, so IDs are filled from the front. With {3,
// 7, -1, ...} boxes 2 and 3 are enabled and boxes 4 to 10 are not. A null array disables all nine.
void MControllerEditor::emitIDsEnabled(const int* ids)
{
    for (int i = 1; i < MBackgroundControllerDef::IdCount; ++i) {
        const auto signal = idEnabled[i - 1];
        emit(this->*signal)(ids && ids[i - 1] != -1);
    }
}

void MControllerEditor::updateCtrlEnabled()
{
    emit ctrlEnabled(hasCurrentController());
}

// Switching on works the states out again from the selection instead of enabling everything;
// switching off overrides them all.
void MControllerEditor::setEnabled(bool on)
{
    if (on) {
        updateEnabled();
        updateCtrlEnabled();
        return;
    }
    emit enabled(false);
    emit defEnabled(false);
    emitIDsEnabled(nullptr);
    emit ctrlEnabled(false);
}

// Reacts to text changes from elsewhere. The editor's own writes raise the same signal but hold
// the guard, and refresh by themselves once they are complete.
void MControllerEditor::codeChanged()
{
    if (!m_updating)
        updateRange();
}

void MControllerEditor::reselect()
{
    // Pushing the selection again would move the cursor of the name being typed.
    const int d = m_controllers ? m_controllers->currentIndex() : -1;
    m_definition = d >= 0 && d < definitionCount() ? m_controllers->currentList().at(d) : nullptr;
    const int c = m_definition ? m_definition->currentIndex() : -1;
    m_controller = c >= 0 && c < controllerCount() ? m_definition->controllers().at(c) : nullptr;
}

template <typename Write>
void MControllerEditor::edit(Write write)
{
    // A counter rather than a flag, because guarded sections nest: defPosChanged holds it while
    // updateCtrlRange raises and lowers it again, and the outer section must remain protected.
    ++m_updating;
    write();
    --m_updating;
    // The write may have replaced nodes; everything is read again from the text's nodes.
    updateRange();
}

// Here number counts from 1 while the ID array counts from 0. A negative id ends the list at that
// slot and drops everything behind it: with {3, 7, 9, -1, ...}, clearing number 2 copies one entry
// and fills the rest, giving {3, -1, -1, ...}.
void MControllerEditor::defIDChanged(int number, int id)
{
    if (m_updating || !m_definition || id == m_definition->ids()[number - 1])
        return;
    edit([this, number, id] {
        if (id >= 0) {
            m_definition->setID(number - 1, id);
            return;
        }
        int ids[MBackgroundControllerDef::IdCount];
        std::copy_n(m_definition->ids(), number - 1, ids);
        std::fill(ids + number - 1, std::end(ids), -1);
        m_definition->setIDs(ids);
    });
}

void MControllerEditor::defNameChanged(const QString& text)
{
    if (m_updating || !m_definition || text == m_definition->name())
        return;
    // edit() is avoided because its updateRange() would send the name back into the line being
    // typed in; reselect() renews only the pointers.
    ++m_updating;
    m_definition->setName(text);
    --m_updating;
    reselect();
}

void MControllerEditor::defLoopTimeChanged(int loop)
{
    if (m_updating || !m_definition || loop == m_definition->loopTime())
        return;
    edit([this, loop] { m_definition->setLoopTime(loop); });
}

void MControllerEditor::typeChanged(int index)
{
    // An index outside the table, such as the -1 of a combo box without a current row, becomes
    // Null.
    const unsigned type = typeOfIndex(index);
    if (m_updating || !m_controller || type == m_controller->type())
        return;
    edit([this, type] { m_controller->setType(MDescriptorIds::Controller::Type(type)); });
}

void MControllerEditor::nameChanged(const QString& text)
{
    if (m_updating || !m_controller || text == m_controller->name())
        return;
    ++m_updating;
    m_controller->setName(text);
    --m_updating;
    reselect();
}

void MControllerEditor::startTimeChanged(int time)
{
    if (m_updating || !m_controller || time == m_controller->settings().startTime)
        return;
    edit([this, time] { m_controller->setStartTime(time); });
}

void MControllerEditor::endTimeChanged(int time)
{
    if (m_updating || !m_controller || time == m_controller->settings().endTime)
        return;
    edit([this, time] { m_controller->setEndTime(time); });
}

void MControllerEditor::loopTimeChanged(int time)
{
    if (m_updating || !m_controller || time == m_controller->settings().loopTime)
        return;
    edit([this, time] { m_controller->setLoopTime(time); });
}

void MControllerEditor::boolChanged(bool on)
{
    if (m_updating || !m_controller || on == (m_controller->settings().intValue > 0))
        return;
    edit([this, on] { m_controller->setIntValue(on ? 1 : 0); });
}

// The number is stored in the same intValue that boolChanged sets to 1 or 0; the controller's type
// decides which of the two widgets is visible.
void MControllerEditor::intValueChanged(int value)
{
    if (m_updating || !m_controller || value == m_controller->settings().intValue)
        return;
    edit([this, value] { m_controller->setIntValue(value); });
}

void MControllerEditor::boolXChanged(bool on)
{
    axisChanged(0, XWidget, on);
}

void MControllerEditor::boolYChanged(bool on)
{
    axisChanged(1, YWidget, on);
}

void MControllerEditor::axisChanged(int index, ValueWidget widget, bool on)
{
    // Done before the guard is checked, so the spin box follows its check box even when the change
    // was only pushed in by showAxes.
    setAxisWidget(widget, on);
    if (m_updating || !m_controller)
        return;
    // Unchecked means no line: NaN is the model's absent value.
    const double value = on ? 0.0 : std::nan("");
    const double current = m_controller->settings().floatValue[index];
    // Two absent values need their own test, since differs() reports NaN against NaN as a change.
    // Ticking the box of an absent axis thus writes 0.0, and clearing one that holds 5.0 writes
    // NaN.
    if ((std::isnan(current) && std::isnan(value)) || !differs(current, value))
        return;
    edit([this, index, value] { m_controller->setFloatValue(index, value); });
}

// An absent value always differs, so any number entered for it is written and makes it present.
void MControllerEditor::floatValueChanged(int index, double value)
{
    if (m_updating || !m_controller || !differs(m_controller->settings().floatValue[index], value))
        return;
    edit([this, index, value] { m_controller->setFloatValue(index, value); });
}

// The question stays untranslated until it is needed. Callers mark it with QT_TRANSLATE_NOOP under
// the same "MControllerEditor" context, and a different context would not find the translation. If
// the option is not set, the empty QVariant reads as false and no dialog appears.
bool MControllerEditor::confirmed(unsigned titleId, const char* question) const
{
    if (!m_interface || !m_interface->option(QStringLiteral("confirm_delete"), QVariant()).toBool())
        return true;
    return QMessageBox::question(m_interface->mainWindow(), MTranslator::instance()->trText(titleId),
                                 QCoreApplication::translate("MControllerEditor", question),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
           == QMessageBox::Yes;
}

void MControllerEditor::addDef()
{
    if (!m_controllers || !m_active)
        return;
    // Removing a group's last definition makes the list forget the group's word.
    if (!m_type.isEmpty() && m_controllers->currentType() != m_type)
        m_controllers->setCurrentType(m_type);
    // The index moves before the entry exists. With the last of three definitions current, it is
    // set to 3 and the new one is then inserted there, so the guard has to keep codeChanged from
    // clamping it in between.
    ++m_updating;
    const int position = definitionCount() > 0 ? m_controllers->currentIndex() + 1 : 0;
    m_controllers->setCurrentIndex(position);
    m_controllers->insert(unsigned(position), QString());
    --m_updating;
    updateRange();
}

void MControllerEditor::add()
{
    if (!m_definition || !m_active)
        return;
    ++m_updating;
    const int position = controllerCount() > 0 ? m_definition->currentIndex() + 1 : 0;
    m_definition->setCurrentIndex(position);
    m_definition->insert(unsigned(position), QString());
    --m_updating;
    // Only the controller list has changed, so the definition controls are not pushed again.
    updateCtrlRange();
}

void MControllerEditor::delDef()
{
    if (!m_definition || !m_active
        || !confirmed(214, QT_TRANSLATE_NOOP("MControllerEditor",
                                             "Do you really want to delete the controller definition?")))
        return;
    ++m_updating;
    const int index = m_controllers->currentIndex();
    // Only the last entry needs the index moved. Deleting index 2 of three selects index 1,
    // whereas deleting index 1 leaves the index alone and the following definition moves into its
    // place.
    if (index > 0 && definitionCount() == index + 1)
        m_controllers->setCurrentIndex(index - 1);
    MBackgroundControllerDef* definition = m_definition;
    // Both pointers are dropped before the removal so that nothing reached from it can use them;
    // the local copy is all that is needed to finish.
    m_definition = nullptr;
    m_controller = nullptr;
    removeWithControllers(definition);
    --m_updating;
    updateRange();
}

void MControllerEditor::removeWithControllers(MBackgroundControllerDef* definition)
{
    // Left behind, its controllers would join the definition above and drive its elements.
    KV::CodeDocument* document = m_controllers->document();
    document->beginChange();
    // A copy of the list, so removals that change the definition's own list do not disturb the
    // loop. Controllers go from last to first and the definition after them.
    const QList<MBackgroundController*> controllers = definition->controllers();
    for (auto it = controllers.crbegin(); it != controllers.crend(); ++it)
        (*it)->remove(true);
    definition->remove(true);
    document->endChange();
}

void MControllerEditor::del()
{
    if (!m_controller || !m_active
        || !confirmed(216, QT_TRANSLATE_NOOP("MControllerEditor", "Do you really want to delete the controller?")))
        return;
    // Follows delDef one level down: the index steps back only when the last controller goes, and
    // the refresh stops at the controller list.
    ++m_updating;
    const int index = m_definition->currentIndex();
    if (index > 0 && controllerCount() == index + 1)
        m_definition->setCurrentIndex(index - 1);
    MBackgroundController* controller = m_controller;
    m_controller = nullptr;
    controller->remove(true);
    --m_updating;
    updateCtrlRange();
}
