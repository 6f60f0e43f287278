#pragma once

#include "mugenglobal.h"

#include "kv/editor/extraeditor.h"

#include <QString>

class MBackgroundController;
class MBackgroundControllerDef;
class MBackgroundControllers;
class QWidget;

namespace KV {
class Menu;
}

// The side editor "controllers": the background controllers of the group the background
// editor shows, edited straight in the definition document. The current definition and
// controller are kept by the model, so a selection survives rebinding.
class MControllerEditor : public KV::ExtraEditor
{
    Q_OBJECT
public:
    MControllerEditor();
    ~MControllerEditor() override;

    const char* name() const override;
    QString displayName() const override;
    bool isModified() const override;
    void engineSwitched(bool active) override;
    void activate() override;
    void retranslate() override;
    void release() override;

    // Not owned; null when no file is current.
    void setControllers(MBackgroundControllers* controllers);
    // The header word of the shown background group ("BG", "TitleBG", ...).
    void setControllerType(const QString& word);
    void setEnabled(bool on);

    // Re-read the selection from the model and push it into the controls.
    void updateRange();
    void updateCtrlRange();
    void updateEnabled();
    void updateCtrlEnabled();
    // Shows the value controls of the current controller's type, hides the others.
    void typeChanged();

    MBackgroundControllerDef* currentDefinition() const { return m_definition; }
    MBackgroundController* currentController() const { return m_controller; }

    // The type a combo index stands for and back; a type outside the table is index 0.
    static unsigned typeOfIndex(int index);
    static int indexOfType(unsigned type);

signals:
    void enabled(bool on);
    void defEnabled(bool on);
    void id2Enabled(bool on);
    void id3Enabled(bool on);
    void id4Enabled(bool on);
    void id5Enabled(bool on);
    void id6Enabled(bool on);
    void id7Enabled(bool on);
    void id8Enabled(bool on);
    void id9Enabled(bool on);
    void id10Enabled(bool on);
    void ctrlEnabled(bool on);
    void setDefPos(int index);
    void setDefPosText(const QString& text);
    void setDefID1(int id);
    void setDefID2(int id);
    void setDefID3(int id);
    void setDefID4(int id);
    void setDefID5(int id);
    void setDefID6(int id);
    void setDefID7(int id);
    void setDefID8(int id);
    void setDefID9(int id);
    void setDefID10(int id);
    void setDefLoopTime(int loop);
    void setDefName(const QString& name);
    void setPos(int index);
    void setPosText(const QString& text);
    void setName(const QString& name);
    void setType(int index);
    void setStartTime(int time);
    void setEndTime(int time);
    void setLoopTime(int time);
    void setBool(bool on);
    void setBoolX(bool on);
    void setBoolY(bool on);
    void setIntValue(int value);
    void setFloatValue1(double value);
    void setFloatValue2(double value);
    void setFloatValue3(double value);

public slots:
    void codeChanged();
    void addDef();
    void delDef();
    void add();
    void del();
    void defPosChanged(int index);
    void posChanged(int index);
    void defID1Changed(int id) { defIDChanged(1, id); }
    void defID2Changed(int id) { defIDChanged(2, id); }
    void defID3Changed(int id) { defIDChanged(3, id); }
    void defID4Changed(int id) { defIDChanged(4, id); }
    void defID5Changed(int id) { defIDChanged(5, id); }
    void defID6Changed(int id) { defIDChanged(6, id); }
    void defID7Changed(int id) { defIDChanged(7, id); }
    void defID8Changed(int id) { defIDChanged(8, id); }
    void defID9Changed(int id) { defIDChanged(9, id); }
    void defID10Changed(int id) { defIDChanged(10, id); }
    void defNameChanged(const QString& text);
    void defLoopTimeChanged(int loop);
    void typeChanged(int index);
    void nameChanged(const QString& text);
    void startTimeChanged(int time);
    void endTimeChanged(int time);
    void loopTimeChanged(int time);
    void boolChanged(bool on);
    void boolXChanged(bool on);
    void boolYChanged(bool on);
    void intValueChanged(int value);
    void floatValue1Changed(double value) { floatValueChanged(0, value); }
    void floatValue2Changed(double value) { floatValueChanged(1, value); }
    void floatValue3Changed(double value) { floatValueChanged(2, value); }

protected:
    // Made when the side editor is first shown: a start that shows no stage does not pay for them.
    void createControls() override;

private:
    enum ValueWidget {
        BoolWidget,
        AnimLabel,
        AnimWidget,
        XCheck,
        XWidget,
        YCheck,
        YWidget,
        AmplLabel,
        AmplWidget,
        PeriodLabel,
        PeriodWidget,
        OffsetLabel,
        OffsetWidget,
        ValueWidgetCount
    };

    void declareActions();
    int definitionCount() const;
    int controllerCount() const;
    bool hasCurrentController() const;
    void emitIDs(const int* ids);
    void emitIDsEnabled(const int* ids);
    void emitDefinitionCleared();
    void emitControllerCleared();
    // x and y of the position and velocity types: each spin box is enabled when its value
    // is set, its check box shows that.
    void showAxes(bool xSet, bool ySet);
    void setAxisWidget(ValueWidget widget, bool on);
    QWidget* control(const char* name) const;
    // The current objects again from the model's indexes, the controls left as they are.
    void reselect();
    void axisChanged(int index, ValueWidget widget, bool on);
    void removeWithControllers(MBackgroundControllerDef* definition);
    void defIDChanged(int number, int id);
    void floatValueChanged(int index, double value);
    // Writes through `write` with the editor's own refresh held back, then re-reads.
    template <typename Write>
    void edit(Write write);
    // "confirm_delete" asks first; false when the answer is not Yes.
    bool confirmed(unsigned titleId, const char* question) const;

    MBackgroundControllers* m_controllers = nullptr;
    MBackgroundControllerDef* m_definition = nullptr;
    MBackgroundController* m_controller = nullptr;
    // The group last asked for: the list forgets its word with the group's last definition.
    QString m_type;
    int m_updating = 0;
    QWidget* m_valueWidgets[ValueWidgetCount] = {};
    KV::Menu* m_menu = nullptr;
};
