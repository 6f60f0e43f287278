#pragma once

#include "mugenglobal.h"

#include "background/mstageinfo.h"
#include "background/mstagesettings.h"
#include "document/mcodedocument.h"

#include "kv/editor/extraeditor.h"
#include "kv/models/propertyprovider.h"

#include <QPointer>
#include <QString>

namespace KV {
class PropertyEdit;
}

// The side editor "stage": the stage-wide settings of a stage definition (camera, players,
// bounds, shadow, reflection, music) as a property grid, plus toolbar controls for the
// resolution, scale and round flags. It follows the document's lines and writes every edit
// back as key lines, so the text stays the only store; the camera start, bounds, scale and
// resolution also go into the stage settings it is given.
class MStageEditor : public KV::ExtraEditor, public MStageInfo, public KV::PropertyProvider
{
    Q_OBJECT
public:
    enum : unsigned { PropertyCount = 27, SectionCount = 7 };

    MStageEditor();
    ~MStageEditor() override;

    const char* name() const override;
    QString displayName() const override;
    bool isModified() const override;
    void activate() override;
    // Binds the current project's stage definition, when it is one.
    void projectSwitched(KV::Project* project) override;
    void release() override;

    // Neither is owned; a null document shows the defaults with every property disabled.
    void setDocument(MCodeDocument* document, MStageSettings* settings) override;

    unsigned count() const override;
    QString type(unsigned index) const override;
    QString name(unsigned index) const override;
    QString category(unsigned index) const override;
    QVariant value(unsigned index) const override;
    void setValue(unsigned index, const QVariant& value) override;
    QMap<QString, QVariant> options(unsigned index) const override;
    QString categoryFoldName(unsigned sectionIndex) const override;

    bool autoTurn() const { return m_autoTurn; }
    bool resetBackgrounds() const { return m_resetBackgrounds; }
    // Null until the control is declared, and once its panel is gone.
    KV::PropertyEdit* grid() const;

signals:
    void enabled10(bool on);
    void setHiRes(bool on);
    void setAutoTurn(bool on);
    void setResetBG(bool on);
    void setScaleX(double scale);
    void setScaleY(double scale);

public slots:
    void hiResChanged(bool on);
    void autoTurnChanged(bool on);
    void resetBGChanged(bool on);
    void scaleXChanged(double scale);
    void scaleYChanged(double scale);

private:
    void declareControls();
    void resetValues();
    void valueChanged(MCodeDocument::ChangeReason reason, const MSingletonGroup* group, const MValue* value);
    // Stores what the line says (its default when `value` is null); the property it
    // refreshes, or -1.
    int apply(quint32 block, quint32 key, const MValue* value);
    void applyToolbar(quint32 key, const MValue* value);
    // Players 3 and 4 follow players 1 and 2 where their own lines are missing.
    void followPlayer(int player);
    double derived(int component) const;
    double componentValue(int component) const;
    QVariantList components(unsigned index) const;
    // The property's components from an edited value; missing ones take their defaults.
    QVector<double> componentsOf(unsigned index, const QVariant& value) const;
    void write(int component, double value);
    void enableProperties();
    quint32 versionLine() const;
    // The bound document's project file: the owner of the project's archive and path.
    KV::Project* project() const;
    void toolbarWrite(quint32 key, double value, double defaultValue, bool real);
    void documentDestroyed();

    enum : int { ComponentCount = 60 };
    double m_values[ComponentCount];
    bool m_present[ComponentCount];
    QString m_music;
    bool m_autoTurn = false;
    bool m_resetBackgrounds = true;
    bool m_inChange = false;
    int m_loading = 0;
    // What the project's own stage is bound with.
    MStageSettings m_projectSettings;
    // The control's widget belongs to the window's panels.
    QPointer<KV::PropertyEdit> m_grid;
};
