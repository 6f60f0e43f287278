/*
 * Defines, as character arrays, the texts by which the shell's sources refer to shared actions,
 * menus and options. A caller such as ProjectLifecycle or UpdateCheck wraps an option's array in
 * QLatin1String and passes it to the application interface together with a default. A misspelt
 * identifier fails to compile, while a misspelt literal would simply be another name. As constexpr
 * arrays at namespace scope have internal linkage, the header can be included in many sources
 * without a definition elsewhere, but two sources may see different addresses, so names must be
 * compared by content. One name is taken over from KV::Names so that its text stays defined in one
 * place.
 */
#pragma once

#include "kv/core/names.h"

// Names that more than one file of the program uses: of registered actions (also their
// icons' and shortcut entries' names), of menus and of configuration options.
namespace KVS::Names {

// Actions and controls.
constexpr char editUndo[] = "edit_undo";
constexpr char editRedo[] = "edit_redo";
constexpr char editCut[] = "edit_cut";
constexpr char editCopy[] = "edit_copy";
constexpr char editPaste[] = "edit_paste";
constexpr char editFindReplace[] = "edit_find_replace";
// This text begins with the whole of "edit_find_replace", so the two are told apart only by a
// comparison of the full text, not of a prefix.
constexpr char editFindReplaceMulti[] = "edit_find_replace_multi";
constexpr char editorNew[] = "editor_new";
constexpr char editorOpen[] = "editor_open";
constexpr char editorSave[] = "editor_save";
constexpr char fileOpen[] = "file_open";
constexpr char fileRun[] = "file_run";
constexpr char fileSave[] = "file_save";
// The panel actions and the panel options have different texts: "view_left_panel" here,
// "show_left_panel" among the options. Both are plain arrays, so the compiler accepts one in place
// of the other.
constexpr char viewLeftPanel[] = "view_left_panel";
constexpr char viewRightPanel[] = "view_right_panel";
constexpr char viewOrganizer[] = "view_organizer";
constexpr char viewActions[] = "view_actions";
constexpr char viewCalculator[] = "view_calculator";
constexpr char viewClipboard[] = "view_clipboard";
constexpr char viewIssues[] = "view_issues";
constexpr char viewAdvancedSearch[] = "view_advanced_search";
constexpr char viewEngineOutput[] = "view_engine_output";
constexpr char viewDebugger[] = "view_debugger";
constexpr char viewWatch[] = "view_watch";
constexpr char debugStart[] = "debug_start";
// Like "debug_start_emul", this is a name of its own beside "debug_start", although it contains
// that text.
constexpr char debugStartEngine[] = "debug_start_engine";
constexpr char debugStartEmul[] = "debug_start_emul";
constexpr char debugInterrupt[] = "debug_interrupt";
constexpr char debugContinue[] = "debug_continue";
constexpr char debugStop[] = "debug_stop";
constexpr char debugRestart[] = "debug_restart";
constexpr char debugStepOver[] = "debug_step_over";
constexpr char debugStepInto[] = "debug_step_into";
constexpr char debugStepOut[] = "debug_step_out";
constexpr char debugStepFrame[] = "debug_step_frame";
constexpr char debugBreakpoint[] = "debug_breakpoint";
constexpr char debugBreakpointAdd[] = "debug_breakpoint_add";
// The text is shortened to "debug_curr_line", so it cannot be derived from the identifier as most
// others can.
constexpr char debugCurrentLine[] = "debug_curr_line";
constexpr char toolsOptions[] = "tools_options";
constexpr char toolsPalEditor[] = "tools_pal_editor";
constexpr char toolsScriptEditor[] = "tools_script_editor";
constexpr char mainToolbar[] = "main_toolbar";

// Top-level menus.
constexpr char editMenu[] = "edit";
// Menu names are the bare word without a suffix, which keeps "view" distinct from action names
// such as "view_watch".
constexpr char viewMenu[] = "view";
constexpr char debugMenu[] = "debug";
constexpr char toolsMenu[] = "tools";

// Options.
constexpr char preset[] = "preset";
// An option's text is the key it is looked up by. A changed text is a different key, under which a
// value set earlier is not found and the caller's default applies.
constexpr char iconset[] = "iconset";
constexpr char stylesheet[] = "stylesheet";
constexpr char colorset[] = "colorset";
constexpr char language[] = "language";
constexpr char initialized[] = "initialized";
constexpr char actionListArea[] = "action_list_area";
constexpr char actionListWidth[] = "action_list_width";
constexpr char autoExpandTree[] = "auto_expand_tree";
constexpr char autoUpdate[] = "auto_update";
// ProjectLifecycle::autoSave() reads this with false as default, so an unset option lets files
// without background saving be saved as well.
constexpr char autosaveAsync[] = "autosave_async";
constexpr char autosaveInterval[] = "autosave_interval";
constexpr char backgroundFile[] = "background_file";
constexpr char backgroundType[] = "background_type";
constexpr char backgroundX[] = "background_x";
constexpr char backgroundY[] = "background_y";
// ProjectLifecycle::openProject() reads this with false as default, so no backup is made on
// loading until the option is set.
constexpr char backupOnload[] = "backup_onload";
constexpr char boxOpacity[] = "box_opacity";
constexpr char canCloseEditor[] = "can_close_editor";
constexpr char codeFoldingMarkers[] = "code_folding_markers";
constexpr char codeHighlightBlocks[] = "code_highlight_blocks";
constexpr char codeHighlightLine[] = "code_highlight_line";
constexpr char codeLineNumbers[] = "code_line_numbers";
constexpr char codeParenMatching[] = "code_paren_matching";
constexpr char confirmClose[] = "confirm_close";
constexpr char confirmDelete[] = "confirm_delete";
constexpr char crosshairExtra[] = "crosshair_extra";
constexpr char crosshairMain[] = "crosshair_main";
constexpr char crosshairSecondary[] = "crosshair_secondary";
constexpr char crosshairType[] = "crosshair_type";
constexpr char defaultCodepage[] = "default_codepage";
constexpr char fontName[] = "font_name";
constexpr char fontSize[] = "font_size";
constexpr char maxHistory[] = "max_history";
constexpr char nativePainting[] = "native_painting";
constexpr char onionEffect[] = "onion_effect";
constexpr char onionOpacity[] = "onion_opacity";
constexpr char quicksearchBack[] = "quicksearch_back";
constexpr char quicksearchCase[] = "quicksearch_case";
constexpr char quicksearchCircular[] = "quicksearch_circular";
constexpr char quicksearchRegexp[] = "quicksearch_regexp";
constexpr char scriptGeometry[] = "script_geometry";
constexpr char advpalGeometry[] = "advpal_geometry";
constexpr char palFitSpace[] = "pal_fit_space";
constexpr char palPath[] = "pal_path";
constexpr char sprPath[] = "spr_path";
constexpr char showActionList[] = "show_action_list";
constexpr char showLeftPanel[] = "show_left_panel";
using KV::Names::showOrganizer;
constexpr char showQuicksearch[] = "show_quicksearch";
constexpr char showRightPanel[] = "show_right_panel";
constexpr char thumbSize[] = "thumb_size";
constexpr char toolbarBreak[] = "toolbar_break";
constexpr char toolbarFirst[] = "toolbar_first";
constexpr char undoLimit[] = "undo_limit";
// The release site the update check asks.
constexpr char updateServer[] = "update_server";
constexpr char windowHeight[] = "window_height";
constexpr char windowLeft[] = "window_left";
constexpr char windowState[] = "window_state";
constexpr char windowTop[] = "window_top";
constexpr char windowWidth[] = "window_width";
constexpr char zoomMode[] = "zoom_mode";

} // namespace KVS::Names
