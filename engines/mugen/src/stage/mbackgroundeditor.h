#pragma once

#include "mugenglobal.h"

#include "background/mbackground.h"
#include "background/mstageinfolistener.h"
#include "bgview/mbackgroundview.h"

#include "kv/editor/fileeditor.h"
#include "kv/editor/playbackgroup.h"

#include <QActionGroup>
#include <QObject>

#include <functional>

class MBackgroundDef;
class MControllerEditor;
class QAction;
class QComboBox;
class QDoubleSpinBox;
class QSpinBox;

namespace KV {
class GraphicsWorkspace;
} // namespace KV

// The file editor of the background elements of a stage, screenpack or storyboard: one
// background definition at a time in the preview, its elements walked with a selector and
// edited through declared field controls, each edit one rewrite of the definition text.
class MBackgroundEditor : public KV::FileEditor
{
    Q_OBJECT
public:
    // The saved playback of one definition between visits, attached to the definition.
    struct EditorData : QObjectUserData
    {
        static constexpr unsigned Id = 7;

        bool resumePaused = false;
        quint32 tick = 0;
        // The selected element.
        int currentIndex = 0;
    };

    // What an element name may hold: a comma or a bracket would break the section header.
    static const char* const NameValidator;
    static bool isValidName(const QString& name);

    // `controllerEditor` is not owned.
    MBackgroundEditor(KV::GraphicsWorkspace* workspace, MControllerEditor* controllerEditor);
    ~MBackgroundEditor() override;

    void release() override;

    QAction* action() const override;
    const char* name() const override;
    unsigned areas() const override;
    void activate() override;
    void deactivate() override;
    void retranslate() override;
    QList<KV::ProjectFile::SearchResult> find(const KV::RegExp& pattern, unsigned flags) override;
    void replace(const QList<KV::ProjectFile::SearchResult>& results, const QString& text) override;
    int canEditFileType() const override;
    void navigateTo(unsigned line, unsigned column) override;
    void setCurrentFile(KV::ProjectFile* file) override;
    void cut() override;
    void copy() override;
    void paste() override;

    MBackgroundView& view() { return m_view; }
    MBackground* currentElement() const { return m_element; }
    MBackgroundDef* currentDef() const;

    void updateRange();
    // The selector's range and the fields of the selected element, without a replay.
    void updateSelector();
    void update() { updateRange(); }
    // Hands the shown definition's elements to the organizer, when there is one.
    void updateOrganizer();
    void updateEnabled();
    void stopSaveState();
    void forceStop();
    void forcePause();
    bool canChangeFieldValue() const;
    bool changeNotFromField() const { return m_fieldWriteDepth == 0; }
    void beginChangeFieldValue() { ++m_fieldWriteDepth; }
    void endChangeFieldValue() { --m_fieldWriteDepth; }

signals:
    void enabled(bool on);
    void defEnabled(bool on);
    void bgEnabled(bool on);
    void sprEnabled(bool on);
    void animEnabled(bool on);
    void parallaxEnabled(bool on);
    void scaleEnabled(bool on);
    void winEnabled(bool on);
    void setSelPos(int index);
    void setPosText(const QString& text);

    void setName(const QString& name);
    void setType(int index);
    void setSprGroup(int group);
    void setSprNumber(int number);
    void setAnimNo(int number);
    void setID(int id);
    void setLayer(int layer);
    void setPosLink(bool on);
    void setMask(bool on);
    void setStartX(double x);
    void setStartY(double y);
    void setDeltaX(double x);
    void setDeltaY(double y);
    void setVelocityX(double x);
    void setVelocityY(double y);
    void setTileX(int x);
    void setTileY(int y);
    void setTileSpcX(int x);
    void setTileSpcY(int y);
    void setTrans(int index);
    void setAlphaSrc(int alpha);
    void setAlphaDst(int alpha);
    void setSinXAmpl(double value);
    void setSinXPeriod(double value);
    void setSinXOffset(double value);
    void setSinYAmpl(double value);
    void setSinYPeriod(double value);
    void setSinYOffset(double value);
    void setScaleStartX(double x);
    void setScaleStartY(double y);
    void setScaleDeltaX(double x);
    void setScaleDeltaY(double y);
    void setZoomDelta(double delta);
    void setWinMode(int mode);
    void setWinLeft(int left);
    void setWinTop(int top);
    void setWinRight(int right);
    void setWinBottom(int bottom);
    void setWinDeltaX(double x);
    void setWinDeltaY(double y);
    void setParalMode(int mode);
    void setParalTop(double top);
    void setParalBot(double bottom);
    void setYScaleStart(double scale);
    void setYScaleDelta(double delta);

public slots:
    void itemMoved(int index, QPoint step);
    void itemReleased(int index, QPoint offset);
    void itemScaled(int index, QPointF scale);
    void windowChanged(int index, QRect rectangle);
    void codeChanged();
    void updateDefMenu();
    void tickChanged(unsigned int tick);
    void playStateChanged(MBackgroundView::PlaybackState state);
    void defsChanged(QAction* entry);
    void setPos(int index);
    void selPosChanged(int index);

    void nameChanged(const QString& name);
    void typeChanged(int index);
    void sprGroupChanged(int group);
    void sprNumberChanged(int number);
    void animNoChanged(int number);
    void IDChanged(int id);
    void layerChanged(int layer);
    void posLinkChanged(bool on);
    void maskChanged(bool on);
    void startXChanged(double x);
    void startYChanged(double y);
    void deltaXChanged(double x);
    void deltaYChanged(double y);
    void velocityXChanged(double x);
    void velocityYChanged(double y);
    void tileXChanged(int x);
    void tileYChanged(int y);
    void tileSpcXChanged(int x);
    void tileSpcYChanged(int y);
    void transChanged(int index);
    void alphaSrcChanged(int alpha);
    void alphaDstChanged(int alpha);
    void sinXAmplChanged(double value);
    void sinXPeriodChanged(double value);
    void sinXOffsetChanged(double value);
    void sinYAmplChanged(double value);
    void sinYPeriodChanged(double value);
    void sinYOffsetChanged(double value);
    void scaleStartXChanged(double x);
    void scaleStartYChanged(double y);
    void scaleDeltaXChanged(double x);
    void scaleDeltaYChanged(double y);
    void zoomDeltaChanged(double delta);
    void winModeChanged(int mode);
    void winLeftChanged(int left);
    void winTopChanged(int top);
    void winRightChanged(int right);
    void winBottomChanged(int bottom);
    void winDeltaXChanged(double x);
    void winDeltaYChanged(double y);
    void paralModeChanged(int mode);
    void paralTopChanged(double top);
    void paralBotChanged(double bottom);
    void yScaleStartChanged(double scale);
    void yScaleDeltaChanged(double delta);

    void add();
    void del();
    void duplicate();
    void playChanged(bool on);
    void pauseChanged(bool on);
    void stopChanged(bool on);

protected:
    // Made when the editor is first shown: a start that shows no stage does not pay for them.
    void createControls() override;

private:
    void createActions();
    void makeCurrent();
    bool isVersion11() const;
    // The window modes that the shown file's engine version knows.
    void showWindowModes();
    // The shown definition's element at `index`; null when there is none.
    MBackground* elementAt(int index) const;
    // The same for an edit made in the preview, which only tick 0 takes: at another tick
    // the preview is replayed and the result is null.
    MBackground* elementAtTickZero(int index);
    // The selected element's index of `definition`, kept with its saved playback.
    int& currentIndexOf(MBackgroundDef* definition) { return savedPlayback(definition).currentIndex; }
    // The definition's saved playback, attached the first time it is asked for.
    static EditorData& savedPlayback(MBackgroundDef* definition);
    // Emits every field setter with `element`'s values, or the neutral ones for null.
    void emitFields(const MBackground* element);
    // The rule of every value slot: a write only when allowed and the value differs, with
    // the preview paused first and replayed later. False when nothing was written.
    bool writeField(bool differs, const std::function<void(MBackground&)>& write);
    // The current element's settings, the defaults without one.
    const MBackground::Settings& currentSettings() const;
    void writeInt(int value, int current, void (MBackground::*setter)(int));
    void writeDouble(double value, double current, void (MBackground::*setter)(double));
    void writeBool(bool value, bool current, void (MBackground::*setter)(bool));
    // The window fields follow the element's rectangle.
    void showWindow(const MBackground& element);
    // Puts the preview in `state`; the playback actions show the state it took.
    void setPlayback(MBackgroundView::PlaybackState state);

    MControllerEditor* m_controllerEditor;
    KV::GraphicsWorkspace* m_workspace;
    MStageInfoListener m_stageInfo;
    MBackgroundView m_view;
    MBackground* m_element = nullptr;
    qint32 m_fieldWriteDepth = 0;
    qint32 m_fillDepth = 0;
    KV::PlaybackGroup m_playback;
    QActionGroup m_defGroup;
    QDoubleSpinBox* m_startXBox = nullptr;
    QDoubleSpinBox* m_startYBox = nullptr;
    QDoubleSpinBox* m_scaleStartXBox = nullptr;
    QDoubleSpinBox* m_scaleStartYBox = nullptr;
    QComboBox* m_windowModeBox = nullptr;
    QSpinBox* m_windowTopBox = nullptr;
    QSpinBox* m_windowLeftBox = nullptr;
    QSpinBox* m_windowBottomBox = nullptr;
    QSpinBox* m_windowRightBox = nullptr;
    EditorData* m_editorData = nullptr;
    // The menu's own entries; the definition entries follow them.
    int m_fixedEntries = 0;
};
