#include "window/windowtest.h"

#include "managers/configmanager.h"
#include "managers/presetmanager.h"
#include "shell/eengine.h"
#include "shell/names.h"
#include "widgets/panel.h"

#include "kv/codeeditor/codeeditor.h"
#include "kv/editor/editor.h"
#include "kv/editor/extraeditor.h"
#include "kv/editor/fileeditor.h"
#include "kv/project/project.h"
#include "support/kvtest.h"
#include "support/messageboxcloser.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCommandLinkButton>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QSpinBox>
#include <QStackedLayout>
#include <QTabBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

// A fixture file, the panel that shows its editor (an editor panel, or the extra panel of
// the side editor named `extra`) and the controls that every preset puts there: the fields
// and selectors the editor reads and writes.
struct PanelCase
{
    const char* file;
    int fileType;
    const char* editor;
    const char* extra;
    std::vector<const char*> controls;
};

const std::vector<PanelCase>& panelCases()
{
    static const std::vector<PanelCase> cases = {
        {"chars/ryuu/ryuu.def", 0, "definitions", nullptr, {"def_tree"}},
        {"chars/ryuu/ryuu.cmd", 6, "commands", nullptr, {"cmd_tree"}},
        {"chars/ryuu/ryuu.cns", 4, "states", nullptr, {"st_tree"}},
        {"chars/ryuu/ryuu.air", 3, "animations", nullptr,
         {"anim_sel", "anim_prev_anim", "anim_next_anim", "anim_number", "anim_name", "anim_frame_sel",
          "anim_prev_frame", "anim_next_frame", "anim_frame_grp", "anim_frame_num", "anim_frame_xaxis",
          "anim_frame_yaxis", "anim_pos_left", "anim_pos_up", "anim_pos_right", "anim_pos_down", "anim_frame_time",
          "anim_frame_flip", "anim_frame_trans", "anim_frame_transsrc", "anim_frame_transdst", "anim_frame_xscale",
          "anim_frame_yscale", "anim_frame_angle", "anim_frame_loop", "anim_frame_intp_offset",
          "anim_frame_intp_blend", "anim_frame_intp_scale", "anim_frame_intp_angle", "anim_onion_skin",
          "anim_onion_sel", "anim_onion_framesel", "anim_onion_lb", "anim_onion_find"}},
        {"chars/ryuu/ryuu.snd", 2, "sounds", nullptr,
         {"snd_sel", "snd_prev", "snd_next", "snd_grp", "snd_num", "snd_sel_start", "snd_sel_end", "snd_curr_sample",
          "snd_volume", "snd_info_lb"}},
        {"stages/pacman.def", 7, "backgrounds", nullptr,
         {"bgs_sel", "bgs_name", "bgs_type", "bgs_spr", "bgs_spr_grp", "bgs_spr_num", "bgs_mask", "bgs_anim_no",
          "bgs_id", "bgs_layer", "bgs_pos_link", "bgs_start_x", "bgs_start_y", "bgs_delta_x", "bgs_delta_y",
          "bgs_velocity", "bgs_velocity_x", "bgs_velocity_y", "bgs_tile_x", "bgs_tile_y", "bgs_tile_spacing_x",
          "bgs_tile_spacing_y", "bgs_trans", "bgs_transsrc", "bgs_transdst", "bgs_sin_x_ampl", "bgs_sin_x_period",
          "bgs_sin_x_offset", "bgs_sin_y_ampl", "bgs_sin_y_period", "bgs_sin_y_offset", "bgs_scale_start_x",
          "bgs_scale_start_y", "bgs_scale_delta_x", "bgs_scale_delta_y", "bgs_window", "bgs_window_mode",
          "bgs_window_left", "bgs_window_top", "bgs_window_right", "bgs_window_bottom", "bgs_window_delta_x",
          "bgs_window_delta_y", "bgs_parallax", "bgs_parallax_mode", "bgs_parallax_top", "bgs_parallax_bottom",
          "bgs_y_scale_start", "bgs_y_scale_delta"}},
        {"stages/pacman.def", 7, "backgrounds", "controllers",
         {"bgctrls_def_sel", "bgctrls_def_add", "bgctrls_def_delete", "bgctrls_def_ids", "bgctrls_def_id_1",
          "bgctrls_def_id_10", "bgctrls_def_name", "bgctrls_def_loop", "bgctrls_sel", "bgctrls_add", "bgctrls_delete",
          "bgctrls_type", "bgctrls_name", "bgctrls_time", "bgctrls_start_time", "bgctrls_end_time",
          "bgctrls_loop_time"}},
        {"stages/pacman.def", 0, "definitions", "stage",
         {"stage_properties", "stage_hires", "stage_auto_turn", "stage_reset_bg", "stage_scale", "stage_scale_x",
          "stage_scale_y"}},
        {"chars/ryuu/ryuu.cmd", 6, "commands", "organizer",
         {"org_list", "org_up", "org_down", "org_up_10", "org_down_10", "org_top", "org_bottom", "org_auto"}},
        {"chars/ryuu/ryuu.sff", 1, "sprites", nullptr,
         {"spr_sel", "spr_sel_lb", "spr_prev", "spr_next", "spr_name", "spr_grp", "spr_num", "spr_xaxis", "spr_yaxis",
          "spr_dec_load", "spr_trans_color", "spr_switch_pal", "spr_info_lb", "spr_onion_skin", "spr_onion_sel",
          "spr_onion_lb"}},
        {"chars/ryuu/ryuu.sff", 1, "sprites", "palettes",
         {"pal_sel", "pal_sel_lb", "pal_prev", "pal_next", "pal_grp", "pal_num", "pal_view"}},
    };
    return cases;
}

// The main window over the real engine and its shipped presets, the fixtures of both kinds open.
class PresetPanels : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        window->resize(1400, 900);
        window->show();
        window->openProject(content(QStringLiteral("stages/pacman.def")));
        openRyuu();
    }

    KVS::PresetManager* presets() const { return mugen()->presetManager(); }

    // Applies `preset` as the options dialog does; no warning about a missing action or control.
    void applyPreset(const char* preset)
    {
        KVS::ConfigManager::instance()->values[QLatin1String(KVS::Names::preset)] = QString::fromLatin1(preset);
        MessageBoxCloser closer;
        window->applyConfig();
        EXPECT_TRUE(closer.texts.isEmpty()) << preset << ": " << qPrintable(closer.texts.join(QLatin1Char('\n')));
    }

    // Shows the case's file in its editor (and its side editor); the panel that shows it, or
    // null when the engine has no such editor.
    KVS::Panel* show(const PanelCase& c)
    {
        if (!mugen()->editor(QString::fromLatin1(c.editor)))
            return nullptr;
        EXPECT_TRUE(window->navigateTo(content(QLatin1String(c.file)), c.fileType, 0u, 0u, false)) << c.file;
        EXPECT_STREQ(window->currentEditor() ? window->currentEditor()->name() : "", c.editor) << c.file;
        if (c.extra) {
            const QString name = QString::fromLatin1(c.extra);
            KV::ExtraEditor* side = std::string(c.extra) == "organizer"
                                        ? window->defaultExtraEditor(KV::Interface::ExtraEditorOrganizer)
                                        : window->extraEditor(c.extra);
            window->switchExtraEditor(side, 0);
            QApplication::processEvents();
            return presets()->extraPanel(name);
        }
        QApplication::processEvents();
        return presets()->editorPanel(QString::fromLatin1(c.editor));
    }

    // The panel is its stack's shown page and holds the case's controls, laid out and visible.
    void expectFilled(const char* preset, const PanelCase& c, KVS::Panel* panel)
    {
        const QString where = QStringLiteral("%1, %2, %3").arg(QLatin1String(preset), QLatin1String(c.file),
                                                               QLatin1String(c.extra ? c.extra : c.editor));
        ASSERT_TRUE(panel) << qPrintable(where);
        QStackedLayout* stack = c.extra ? window->extraPanelStack() : window->editorPanelStack();
        EXPECT_EQ(stack->currentWidget(), panel) << qPrintable(where);
        EXPECT_TRUE(panel->isVisible()) << qPrintable(where);
        ASSERT_TRUE(panel->layout()) << qPrintable(where);
        EXPECT_GT(panel->layout()->count(), 0) << qPrintable(where);
        for (const char* name : c.controls) {
            QWidget* control = window->control(QLatin1String(name));
            ASSERT_TRUE(control) << qPrintable(where) << ": " << name;
            EXPECT_TRUE(panel->isAncestorOf(control)) << qPrintable(where) << ": " << name;
            EXPECT_TRUE(control->isVisible()) << qPrintable(where) << ": " << name;
        }
        for (int i = 0; i < stack->count(); ++i) {
            if (stack->widget(i) != panel)
                EXPECT_FALSE(stack->widget(i)->isVisible()) << qPrintable(where) << ": page " << i;
        }
    }
};

TEST_F(PresetPanels, EveryPresetFillsThePanelOfEachEditorAndSwitchingSwapsThem)
{
    for (const char* preset : s_presets) {
        applyPreset(preset);
        const PanelCase* previous = nullptr;
        for (const PanelCase& c : panelCases()) {
            KVS::Panel* panel = show(c);
            if (!panel && !mugen()->editor(QString::fromLatin1(c.editor)))
                continue;
            expectFilled(preset, c, panel);
            // The panel shown before, when another, went out of sight with its controls.
            if (previous && !c.extra && !previous->extra && std::string(previous->editor) != c.editor) {
                QWidget* before = window->control(QLatin1String(previous->controls.front()));
                EXPECT_FALSE(before && before->isVisible()) << preset << ": " << previous->editor;
            }
            previous = &c;
        }
    }
}

// No button or label of the animation and sound panels is narrower than its text: every
// preset leaves room for each text it places there.
TEST_F(PresetPanels, NoTextIsCutOff)
{
    for (const char* preset : s_presets) {
        applyPreset(preset);
        for (const PanelCase& c : panelCases()) {
            const std::string editor = c.editor;
            if (c.extra || (editor != "animations" && editor != "sounds"))
                continue;
            KVS::Panel* panel = show(c);
            if (!panel)
                continue;
            QApplication::processEvents();
            QList<QWidget*> texts;
            for (QToolButton* button : panel->findChildren<QToolButton*>())
                texts << button;
            for (QLabel* label : panel->findChildren<QLabel*>())
                if (!label->wordWrap())
                    texts << label;
            for (QWidget* text : qAsConst(texts)) {
                if (text->isVisible())
                    EXPECT_GE(text->width(), text->minimumSizeHint().width())
                        << preset << ", " << c.editor << ": "
                        << qPrintable(text->objectName());
            }
        }
    }
}

// Named children of `panel`: the widgets of a control placed there by the last run.
int placed(const QWidget* panel, const char* name)
{
    return panel->findChildren<QWidget*>(QLatin1String(name)).size();
}

TEST_F(PresetPanels, SwitchingPresetsRebuildsThePanels)
{
    const PanelCase& backgrounds = panelCases().at(5);
    ASSERT_STREQ(backgrounds.editor, "backgrounds");
    applyPreset("Neo");
    KVS::Panel* panel = show(backgrounds);
    ASSERT_TRUE(panel);
    QPointer<QLayout> neo = panel->layout();
    EXPECT_TRUE(qobject_cast<QGridLayout*>(neo.data()));
    EXPECT_EQ(placed(panel, "bgs_x_lb"), 0) << "Neo labels each axis in full";

    applyPreset("Trellis");
    panel = show(backgrounds);
    EXPECT_FALSE(neo) << "the old layout is gone";
    EXPECT_TRUE(qobject_cast<QBoxLayout*>(panel->layout()));
    EXPECT_GT(placed(panel, "bgs_x_lb"), 1) << "Trellis places the short axis label once for every setting";
    expectFilled("Trellis", backgrounds, panel);

    applyPreset("Neo");
    panel = show(backgrounds);
    EXPECT_TRUE(qobject_cast<QGridLayout*>(panel->layout()));
    EXPECT_EQ(placed(panel, "bgs_x_lb"), 0) << "the labels of the Trellis run are deleted";
    expectFilled("Neo", backgrounds, panel);

    // The step buttons are made afresh by each run: one each, never a stale second.
    const PanelCase& animations = panelCases().at(3);
    for (const char* preset : {"Pinnacle", "Pinnacle", "Trellis"}) {
        applyPreset(preset);
        KVS::Panel* page = show(animations);
        ASSERT_TRUE(page);
        EXPECT_EQ(page->findChildren<QToolButton*>(QStringLiteral("anim_prev_anim")).size(), 1) << preset;
    }
}

// Opening a stage and a character shows only the character's definitions: the controls of
// the other graphic editors and of their side editors wait for their first showing. The
// preset chosen meanwhile then lays them out.
TEST_F(PresetPanels, EditorsNotShownYetMakeTheirControlsWhenFirstShown)
{
    struct Waiting
    {
        const char* editor;
        const char* extra;
        // A control the first showing makes, the same widget after another preset.
        const char* kept;
        // The selector's label and the position it shows in the file opened before, or null.
        const char* label;
        const char* position;
    };
    const Waiting waiting[] = {{"backgrounds", nullptr, "bgs_name", nullptr, nullptr},
                               {"backgrounds", "controllers", "bgctrls_name", nullptr, nullptr},
                               {"animations", nullptr, "anim_number", "anim_sel_lb", "1 / 98"},
                               {"sprites", nullptr, "spr_name", "spr_sel_lb", "1 / 157"},
                               {"sprites", "palettes", "pal_grp", "pal_sel_lb", "1 / 11"}};
    const auto caseOf = [](const Waiting& w) -> const PanelCase& {
        for (const PanelCase& c : panelCases())
            if (std::string(c.editor) == w.editor && std::string(c.extra ? c.extra : "") == (w.extra ? w.extra : ""))
                return c;
        return panelCases().front();
    };
    const auto panelOf = [this](const Waiting& w) {
        return w.extra ? presets()->extraPanel(QLatin1String(w.extra)) : presets()->editorPanel(QLatin1String(w.editor));
    };
    applyPreset("Trellis");
    for (const Waiting& w : waiting) {
        const char* where = w.extra ? w.extra : w.editor;
        ASSERT_EQ(caseOf(w).editor, std::string(w.editor)) << where;
        KVS::Panel* panel = panelOf(w);
        ASSERT_TRUE(panel) << where;
        EXPECT_FALSE(panel->layout()) << where;
        for (const char* name : caseOf(w).controls)
            EXPECT_FALSE(window->control(QLatin1String(name))) << name << " made before it was shown";
    }
    std::vector<QWidget*> kept;
    for (const Waiting& w : waiting) {
        KVS::Panel* panel = panelOf(w);
        EXPECT_EQ(show(caseOf(w)), panel) << w.editor;
        expectFilled("Trellis", caseOf(w), panel);
        if (w.label) {
            auto* label = qobject_cast<QLabel*>(window->control(QLatin1String(w.label)));
            ASSERT_TRUE(label) << w.label;
            EXPECT_EQ(label->text(), QLatin1String(w.position)) << w.label;
        }
        kept.push_back(window->control(QLatin1String(w.kept)));
    }
    EXPECT_TRUE(qobject_cast<QBoxLayout*>(panelOf(waiting[0])->layout()));
    EXPECT_GT(placed(panelOf(waiting[0]), "bgs_x_lb"), 1) << "laid out by Trellis";
    // Made once: a later preset lays out the same controls.
    applyPreset("Neo");
    for (std::size_t i = 0; i < std::size(waiting); ++i) {
        const Waiting& w = waiting[i];
        EXPECT_EQ(show(caseOf(w)), panelOf(w)) << w.editor;
        EXPECT_EQ(window->control(QLatin1String(w.kept)), kept[i]) << w.kept;
        expectFilled("Neo", caseOf(w), panelOf(w));
    }
}

// The other order of opening: the character first, then the stage, whose editors take over.
TEST_F(WindowTest, AStageOpenedAfterACharacterShowsInItsEditors)
{
    window->show();
    ASSERT_TRUE(openRyuu());
    const QString stage = content(QStringLiteral("stages/pacman.def"));
    window->openProject(stage);
    for (const auto& [type, editor] : {std::pair<int, const char*>{7, "backgrounds"}, {0, "definitions"}}) {
        ASSERT_TRUE(window->navigateTo(stage, type, 0u, 0u, false)) << editor;
        QApplication::processEvents();
        EXPECT_STREQ(window->currentEditor() ? window->currentEditor()->name() : "", editor);
        auto* shown = qobject_cast<KV::FileEditor*>(window->currentEditor());
        EXPECT_TRUE(shown && shown->currentFile()) << editor;
        EXPECT_EQ(window->currentProject()->filesByType(type).size(), 1) << editor;
    }
}

// Every shown `W` of `panel` has the text colours and font that the style sheet gives a `W`
// polished beside it (a widget never polished has the application's).
template <class W>
void expectStyledAsPolishedAtOnce(const QWidget& panel)
{
    for (W* control : panel.findChildren<W*>()) {
        if (!control->isVisible() || control->objectName().isEmpty())
            continue;
        W probe(control->parentWidget());
        probe.setEnabled(control->isEnabled());
        probe.ensurePolished();
        const QString name = control->objectName();
        EXPECT_TRUE(control->testAttribute(Qt::WA_WState_Polished)) << qPrintable(name);
        for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            EXPECT_EQ(control->palette().color(role), probe.palette().color(role)) << qPrintable(name) << " " << role;
        EXPECT_EQ(control->font(), probe.font()) << qPrintable(name);
    }
}

// The panels of the editors not shown when a project opens are polished when they first
// show: their controls then look as if they had been polished at once.
TEST_F(WindowTest, APanelShownAfterTheOpeningHasTheStyleSheetsLook)
{
    ASSERT_FALSE(qApp->styleSheet().isEmpty());
    window->show();
    ASSERT_TRUE(openRyuu());
    QApplication::processEvents();
    KVS::Panel* panel = mugen()->presetManager()->editorPanel(QStringLiteral("animations"));
    ASSERT_TRUE(panel);
    ASSERT_FALSE(panel->isVisible()) << "the animations are not what a character opens on";
    ASSERT_TRUE(window->navigateTo(content(QStringLiteral("chars/ryuu/ryuu.air")), 3, 0u, 0u, false));
    QApplication::processEvents();
    ASSERT_TRUE(panel->isVisible());
    for (const char* name : {"anim_number", "anim_frame_time", "anim_frame_xscale", "anim_frame_flip"})
        ASSERT_TRUE(window->control(QLatin1String(name)) && window->control(QLatin1String(name))->isVisible())
            << name;
    expectStyledAsPolishedAtOnce<QLabel>(*panel);
    expectStyledAsPolishedAtOnce<QSpinBox>(*panel);
    expectStyledAsPolishedAtOnce<QDoubleSpinBox>(*panel);
    expectStyledAsPolishedAtOnce<QComboBox>(*panel);
    expectStyledAsPolishedAtOnce<QCheckBox>(*panel);
}

// What the welcome page hides at start: before the first frame none of it is made or
// polished, nor is the icon of a recent-project button looked up.
void expectHiddenPartsNotMade(EInterface& window)
{
    auto* explorer = window.findChild<QTreeView*>(QStringLiteral("project_explorer"));
    ASSERT_TRUE(explorer);
    EXPECT_FALSE(explorer->testAttribute(Qt::WA_WState_Polished));
    EXPECT_NE(explorer->window(), &window);
    EXPECT_TRUE(window.findChildren<KV::CodeEditor*>().isEmpty());
    EXPECT_TRUE(window.findChildren<QCommandLinkButton*>().isEmpty());
    // The icons the first frame shows are there; those of the closed menus come after it.
    auto* toolBar = window.findChild<QToolBar*>(QStringLiteral("main"));
    ASSERT_TRUE(toolBar);
    for (QAction* shown : toolBar->actions())
        EXPECT_TRUE(shown->isSeparator() || !shown->icon().isNull()) << qPrintable(shown->text());
}

// Once made, they are in the window, polished, and show with the sheet's look and the
// project's contents when a project opens.
void expectHiddenPartsMade(EInterface& window)
{
    auto* explorer = window.findChild<QTreeView*>(QStringLiteral("project_explorer"));
    EXPECT_TRUE(explorer->testAttribute(Qt::WA_WState_Polished));
    EXPECT_EQ(explorer->window(), &window);
    EXPECT_FALSE(window.findChildren<KV::CodeEditor*>().isEmpty());
    EXPECT_FALSE(window.findChildren<QCommandLinkButton*>().isEmpty()) << "the recent projects";
    QAction* snippet = window.action("code_snippet_insert");
    ASSERT_TRUE(snippet);
    EXPECT_FALSE(snippet->icon().isNull()) << "the icon set came before the action";
    QAction* undo = window.action(KVS::Names::editUndo);
    ASSERT_TRUE(undo);
    EXPECT_FALSE(undo->icon().isNull()) << "a menu's icon waits only for the first frame";
}

void expectOpenedInHiddenParts(EInterface& window)
{
    QApplication::processEvents();
    auto* explorer = window.findChild<QTreeView*>(QStringLiteral("project_explorer"));
    ASSERT_TRUE(explorer->model());
    EXPECT_GT(explorer->model()->rowCount(), 0);
    EXPECT_TRUE(window.findChild<QTabBar*>(QStringLiteral("bottom_tabs"))->isVisible());
    expectStyledAsPolishedAtOnce<QTabBar>(window);
}

TEST_F(WindowTest, TheHiddenPartsAreMadeRightAfterTheFirstFrame)
{
    expectHiddenPartsNotMade(*window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    auto* explorer = window->findChild<QTreeView*>(QStringLiteral("project_explorer"));
    for (int round = 0; round < 200 && explorer->window() != window.get(); ++round)
        QTest::qWait(10);
    expectHiddenPartsMade(*window);
    ASSERT_TRUE(openRyuu());
    expectOpenedInHiddenParts(*window);
}

TEST_F(WindowTest, TheHiddenPartsAreMadeWhenAskedForBeforeTheFirstFrame)
{
    expectHiddenPartsNotMade(*window);
    EXPECT_TRUE(window->defaultWorkspace(KV::Interface::WorkspaceCode));
    expectHiddenPartsMade(*window);
    ASSERT_TRUE(openRyuu());
    expectOpenedInHiddenParts(*window);
}

TEST_F(WindowTest, TheHiddenPartsAreMadeWhenAProjectOpensBeforeTheFirstFrame)
{
    expectHiddenPartsNotMade(*window);
    ASSERT_TRUE(openRyuu());
    expectHiddenPartsMade(*window);
    expectOpenedInHiddenParts(*window);
}

// The stage in the main window with each preset: what the user meets, saved for a look.
TEST_F(PresetPanels, StageScreenshots)
{
    const PanelCase& backgrounds = panelCases().at(5);
    const PanelCase& controllers = panelCases().at(6);
    QDir().mkpath(KVTest::outputPath());
    for (const char* preset : s_presets) {
        applyPreset(preset);
        expectFilled(preset, backgrounds, show(backgrounds));
        expectFilled(preset, controllers, show(controllers));
        const QImage shot = window->grab().toImage();
        const QString file = KVTest::outputPath(QStringLiteral("presets_stage_%1.png").arg(QLatin1String(preset)));
        EXPECT_TRUE(shot.save(file)) << qPrintable(file);
    }
}

} // namespace
