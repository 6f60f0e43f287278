-- Trellis for the MUGEN engine: a compact main toolbar without the clipboard group and
-- tight side panels while a project of the engine is open. The chunk runs each time the
-- engine becomes current; its lists start empty and its panels without a layout. Panels are
-- a column of sections: the editor's group boxes, or a caption over a dense form, with the
-- short axis and edge labels ("X:", "Top:") where the editors offer them.

-- Fills the toolbar list `name`: buttons by action name, a separator between groups.
local function fill(name, size, groups)
    local bar = KV.toolBar(name)
    if not bar then return end
    bar.iconSize = size
    for i, group in ipairs(groups) do
        if i > 1 then bar:addSeparator() end
        for _, action in ipairs(group) do bar:addButton(action) end
    end
end

fill("main", 22, {
    {"file_new", "file_open", "file_save", "file_saveas"},
    {"edit_undo", "edit_redo"},
    {"edit_find_replace"},
    {"file_run"},
})
fill("extra", 22, {
    {"view_left_panel", "view_right_panel", "view_actions"},
    {"view_zoomreset", "view_zoomfit", "view_zoomout", "view_zoomin"},
})
fill("definitions", 22, {{"def_save", "def_saveas", "def_saveas_utf8"}})
fill("commands", 22, {{"cmd_save", "cmd_saveas", "cmd_saveas_utf8"}})
fill("states", 22, {{"st_save", "st_saveas", "st_saveas_utf8"}, {"st_var_list", "st_var_log"}})
fill("animations", 22, {
    {"anim_save", "anim_saveas"},
    {"anim_add", "anim_delete", "anim_duplicate", "anim_editcode"},
    {"anim_play", "anim_stop"},
    {"anim_frame_add", "anim_frame_delete"},
    {"anim_box_add_attack", "anim_box_add_collision", "anim_box_del"},
})
fill("backgrounds", 22, {{"bgs_add", "bgs_delete", "bgs_duplicate"}, {"bgs_play", "bgs_pause", "bgs_stop"}})
fill("sprites", 22, {{"spr_save", "spr_saveas"}, {"spr_add", "spr_delete"}, {"spr_edit_img"}})
fill("sounds", 22, {{"snd_save", "snd_saveas"}, {"snd_add", "snd_delete"}, {"snd_play", "snd_pause", "snd_stop"}})

-- A column of sections on `panel`, filled by `build(column)`; nothing when the engine has
-- no such panel (its editor is not there).
local function layOut(panel, build)
    if not panel then return end
    local column = KV.verticalLayout()
    column.margin = 2
    column.spacing = 2
    panel.layout = column
    build(column)
    column:addVerticalSpacer()
end

-- A dense form: a label column beside a field column, rows added in order.
local function form()
    local grid = KV.gridLayout()
    grid.spacing = 2
    local row = 0
    local place = {grid = grid}
    function place.field(label, field)
        grid:addControl(label, row, 0)
        local control = grid:addControl(field, row, 1)
        row = row + 1
        return control
    end
    function place.fields(list)
        for _, pair in ipairs(list) do place.field(pair[1], pair[2]) end
    end
    -- Controls across both columns, two by two.
    function place.span(names)
        for i, name in ipairs(names) do
            grid:addControl(name, row, (i - 1) % 2)
            if i % 2 == 0 or i == #names then row = row + 1 end
        end
    end
    function place.wide(name)
        local control = grid:addControl(name, row, 0, 1, 2)
        row = row + 1
        return control
    end
    -- Controls across both columns, one a row: for texts too long to share one.
    function place.rows(names)
        for _, name in ipairs(names) do place.wide(name) end
    end
    return place
end

-- A section: the editor's group box `name` holding the form that `fill(form)` builds.
local function section(column, name, fill)
    local f = form()
    f.grid.margin = 4
    fill(f)
    column:addControl(name):layout(f.grid)
end

-- A section without a group box of its own: the caption `caption` over the form.
local function captioned(column, caption, fill)
    column:addSpacing(4)
    if caption then column:addControl(caption) end
    local f = form()
    fill(f)
    column:addLayout(f.grid, 0)
end

-- A selector: its scroll bar, its position text and the buttons that step it.
local function selector(column, bar, label, steps)
    column:addControl(bar):horizontal()
    column:addControl(label)
    if steps then captioned(column, nil, function(f) f.rows(steps) end) end
end

for _, editor in ipairs({{"definitions", "def_tree"}, {"commands", "cmd_tree"}, {"states", "st_tree"}}) do
    local panel = KV.panel(editor[1])
    if panel then
        local column = KV.verticalLayout()
        panel.layout = column
        column:addControl(editor[2], 1)
    end
end

layOut(KV.panel("animations"), function(column)
    selector(column, "anim_sel", "anim_sel_lb", {"anim_prev_anim", "anim_next_anim"})
    captioned(column, nil, function(f)
        f.fields({{"anim_number_lb", "anim_number"}, {"anim_name_lb", "anim_name"}})
    end)
    captioned(column, "anim_frame_lb", function(f)
        f.wide("anim_frame_sel"):horizontal()
        f.wide("anim_frame_sel_lb")
        f.rows({"anim_prev_frame", "anim_next_frame"})
        f.fields({
            {"anim_frame_grp_lb", "anim_frame_grp"}, {"anim_frame_num_lb", "anim_frame_num"},
            {"anim_frame_xaxis_lb", "anim_frame_xaxis"}, {"anim_frame_yaxis_lb", "anim_frame_yaxis"},
        })
        f.rows({"anim_pos_left", "anim_pos_up", "anim_pos_right", "anim_pos_down"})
        f.fields({
            {"anim_frame_time_lb", "anim_frame_time"}, {"anim_frame_flip_lb", "anim_frame_flip"},
            {"anim_frame_xscale_lb", "anim_frame_xscale"}, {"anim_frame_yscale_lb", "anim_frame_yscale"},
            {"anim_frame_angle_lb", "anim_frame_angle"}, {"anim_frame_trans_lb", "anim_frame_trans"},
            {"anim_frame_transsrc_lb", "anim_frame_transsrc"}, {"anim_frame_transdst_lb", "anim_frame_transdst"},
        })
        f.wide("anim_frame_loop")
    end)
    captioned(column, "anim_frame_intp", function(f)
        f.span({"anim_frame_intp_offset", "anim_frame_intp_blend", "anim_frame_intp_scale", "anim_frame_intp_angle"})
    end)
    captioned(column, "anim_onion_skin", function(f)
        f.wide("anim_onion_sel"):horizontal()
        f.wide("anim_onion_framesel"):horizontal()
        f.wide("anim_onion_lb"):wordwrap()
        f.wide("anim_onion_find")
    end)
end)

-- The X and Y fields of a background setting under the short axis labels.
local function axes(f, name)
    f.fields({{"bgs_x_lb", name .. "_x"}, {"bgs_y_lb", name .. "_y"}})
end

layOut(KV.panel("backgrounds"), function(column)
    selector(column, "bgs_sel", "bgs_sel_lb")
    captioned(column, nil, function(f)
        f.fields({{"bgs_name_lb", "bgs_name"}, {"bgs_type_lb", "bgs_type"}, {"bgs_id_lb", "bgs_id"},
                  {"bgs_layer_lb", "bgs_layer"}, {"bgs_anim_no_lb", "bgs_anim_no"}})
        f.wide("bgs_pos_link")
    end)
    section(column, "bgs_spr", function(f)
        f.fields({{"bgs_grp_lb", "bgs_spr_grp"}, {"bgs_num_lb", "bgs_spr_num"}})
        f.wide("bgs_mask")
    end)
    captioned(column, "bgs_start_lb", function(f) axes(f, "bgs_start") end)
    captioned(column, "bgs_delta_lb", function(f) axes(f, "bgs_delta") end)
    for _, setting in ipairs({"velocity", "tile", "tile_spacing"}) do
        section(column, "bgs_" .. setting, function(f) axes(f, "bgs_" .. setting) end)
    end
    captioned(column, nil, function(f)
        f.fields({{"bgs_trans_lb", "bgs_trans"}, {"bgs_transsrc_lb", "bgs_transsrc"},
                  {"bgs_transdst_lb", "bgs_transdst"}})
    end)
    for _, axis in ipairs({"x", "y"}) do
        local name = "bgs_sin_" .. axis
        section(column, name, function(f)
            for _, part in ipairs({"ampl", "period", "offset"}) do
                local field = name .. "_" .. part
                f.field(field .. "_lb", field)
            end
        end)
    end
    section(column, "bgs_scale_start", function(f) axes(f, "bgs_scale_start") end)
    section(column, "bgs_scale_delta", function(f) axes(f, "bgs_scale_delta") end)
    section(column, "bgs_window", function(f)
        f.fields({{"bgs_mode_lb", "bgs_window_mode"}, {"bgs_left_lb", "bgs_window_left"},
                  {"bgs_top_lb", "bgs_window_top"}, {"bgs_right_lb", "bgs_window_right"},
                  {"bgs_bottom_lb", "bgs_window_bottom"}})
    end)
    section(column, "bgs_window_delta", function(f) axes(f, "bgs_window_delta") end)
    section(column, "bgs_parallax", function(f)
        f.fields({{"bgs_mode_lb", "bgs_parallax_mode"}, {"bgs_top_lb", "bgs_parallax_top"},
                  {"bgs_bottom_lb", "bgs_parallax_bottom"}})
    end)
    section(column, "bgs_y_scale", function(f)
        f.fields({{"bgs_y_scale_start_lb", "bgs_y_scale_start"}, {"bgs_y_scale_delta_lb", "bgs_y_scale_delta"}})
    end)
end)

layOut(KV.panel("sounds"), function(column)
    selector(column, "snd_sel", "snd_sel_lb", {"snd_prev", "snd_next", "snd_prev_grp", "snd_next_grp"})
    captioned(column, nil, function(f)
        f.fields({{"snd_grp_lb", "snd_grp"}, {"snd_num_lb", "snd_num"}, {"snd_curr_sample_lb", "snd_curr_sample"}})
        f.wide("snd_volume"):horizontal()
    end)
    section(column, "snd_selection", function(f)
        f.fields({{"snd_start_lb", "snd_sel_start"}, {"snd_end_lb", "snd_sel_end"}})
    end)
    captioned(column, nil, function(f)
        f.rows({"snd_tool_offset", "snd_tool_zoom", "snd_tool_select", "snd_tool_move", "snd_tool_hresize",
                "snd_tool_vresize", "snd_tool_draw"})
        f.wide("snd_info_lb"):wordwrap()
    end)
end)

-- The sprite's fields, then the image editor's layers, colours and tools; the editor shows the
-- controls of its mode.
layOut(KV.panel("sprites"), function(column)
    selector(column, "spr_sel", "spr_sel_lb", {"spr_prev", "spr_next", "spr_prev_grp", "spr_next_grp"})
    captioned(column, nil, function(f)
        f.fields({
            {"spr_name_lb", "spr_name"}, {"spr_grp_lb", "spr_grp"}, {"spr_num_lb", "spr_num"},
            {"spr_xaxis_lb", "spr_xaxis"}, {"spr_yaxis_lb", "spr_yaxis"},
        })
        f.span({"spr_pos_left", "spr_pos_right", "spr_pos_up", "spr_pos_down"})
        f.span({"spr_align_topleft", "spr_align_topright", "spr_align_topcenter", "spr_align_centercenter",
                "spr_align_centerleft", "spr_align_centerright", "spr_align_bottomleft", "spr_align_bottomright",
                "spr_align_bottomcenter"})
        f.rows({"spr_dec_load", "spr_trans_color", "spr_switch_pal"})
        f.wide("spr_info_lb"):wordwrap()
    end)
    captioned(column, "spr_onion_skin", function(f)
        f.wide("spr_onion_sel"):horizontal()
        f.wide("spr_onion_lb")
    end)
    captioned(column, nil, function(f)
        f.span({"spr_openimg", "spr_saveimgas", "spr_saveimg_aligned", "spr_delete_grp", "spr_rename_grp", "spr_align"})
    end)
    column:addControl("spr_layers_list", 1)
    captioned(column, nil, function(f)
        f.span({"spr_layers_blendmode", "spr_layers_opacity", "spr_foreground", "spr_background"})
        f.rows({"spr_layers_menu", "spr_layer_save", "spr_layer_play"})
        f.span({"spr_tool_canvasmove", "spr_tool_selmove", "spr_tool_rectsel", "spr_tool_freesel",
                "spr_tool_magicwand", "spr_tool_picker", "spr_tool_pen", "spr_tool_eraser", "spr_tool_remap_pen",
                "spr_tool_paintbucket"})
    end)
end)

layOut(KV.extraPanel("palettes"), function(column)
    selector(column, "pal_sel", "pal_sel_lb", {"pal_prev", "pal_next", "pal_prev_grp", "pal_next_grp"})
    captioned(column, nil, function(f) f.fields({{"pal_grp_lb", "pal_grp"}, {"pal_num_lb", "pal_num"}}) end)
    column:addControl("pal_view", 1):minsize(192, 192)
    captioned(column, nil, function(f)
        f.span({"pal_undo", "pal_redo"})
        f.rows({"pal_set_color", "pal_switch_color", "pal_pick_color", "pal_switch_count", "pal_apply_sprite",
                "pal_remap", "org_palette"})
    end)
end)

layOut(KV.extraPanel("thumbnails"), function(column)
    column:addControl("thumb_grp_list")
    column:addControl("thumb_view", 1)
    captioned(column, nil, function(f)
        f.rows({"thumb_action1", "thumb_action2", "thumb_action3", "thumb_action4", "thumb_save"})
    end)
end)

layOut(KV.extraPanel("controllers"), function(column)
    selector(column, "bgctrls_def_sel", "bgctrls_def_sel_lb", {"bgctrls_def_add", "bgctrls_def_delete"})
    captioned(column, nil, function(f)
        f.fields({{"bgctrls_def_name_lb", "bgctrls_def_name"}, {"bgctrls_def_loop_lb", "bgctrls_def_loop"}})
    end)
    section(column, "bgctrls_def_ids", function(f)
        local ids = {}
        for i = 1, 10 do ids[i] = "bgctrls_def_id_" .. i end
        f.span(ids)
    end)
    selector(column, "bgctrls_sel", "bgctrls_sel_lb", {"bgctrls_add", "bgctrls_delete"})
    captioned(column, nil, function(f)
        f.fields({{"bgctrls_type_lb", "bgctrls_type"}, {"bgctrls_name_lb", "bgctrls_name"}})
    end)
    section(column, "bgctrls_time", function(f)
        f.fields({{"bgctrls_start_lb", "bgctrls_start_time"}, {"bgctrls_end_lb", "bgctrls_end_time"},
                  {"bgctrls_loop_lb", "bgctrls_loop_time"}})
    end)
    -- The value fields: the editor shows those of the controller's type.
    captioned(column, nil, function(f)
        f.wide("bgctrls_bool")
        f.fields({{"bgctrls_anim_no_lb", "bgctrls_anim_no"}, {"bgctrls_x_lb", "bgctrls_x"},
                  {"bgctrls_y_lb", "bgctrls_y"}, {"bgctrls_ampl_lb", "bgctrls_ampl"},
                  {"bgctrls_period_lb", "bgctrls_period"}, {"bgctrls_offset_lb", "bgctrls_offset"}})
    end)
end)

-- The property grid first; the switches and the scale under it.
layOut(KV.extraPanel("stage"), function(column)
    column:addControl("stage_properties", 1)
    captioned(column, nil, function(f) f.span({"stage_hires", "stage_auto_turn", "stage_reset_bg"}) end)
    section(column, "stage_scale", function(f)
        f.fields({{"stage_x_lb", "stage_scale_x"}, {"stage_y_lb", "stage_scale_y"}})
    end)
end)

layOut(KV.extraPanel("organizer"), function(column)
    column:addControl("org_list", 1)
    captioned(column, nil, function(f)
        f.span({"org_top", "org_bottom", "org_up", "org_down", "org_up_10", "org_down_10"})
        f.wide("org_auto")
    end)
end)

-- The emulator page: how the next run starts, and how the training dummy behaves.
layOut(KV.panel("emulator"), function(column)
    column:addControl("emul_start")
    captioned(column, nil, function(f) f.field("emul_engine_lb", "emul_engine") end)
    section(column, "emul_match", function(f)
        f.fields({
            {"emul_match_mode_lb", "emul_match_mode"}, {"emul_enemy_lb", "emul_enemy"},
            {"emul_rounds_lb", "emul_rounds"}, {"emul_time_lb", "emul_time"},
            {"emul_explod_mode_lb", "emul_explod_mode"},
        })
        f.wide("emul_debug_info")
    end)
    section(column, "emul_training", function(f)
        f.fields({
            {"emul_dummy_ctrl_lb", "emul_dummy_ctrl"}, {"emul_guard_mode_lb", "emul_guard_mode"},
            {"emul_dummy_mode_lb", "emul_dummy_mode"}, {"emul_distance_lb", "emul_distance"},
            {"emul_button_jam_lb", "emul_button_jam"}, {"emul_ai_level_lb", "emul_ai_level"},
        })
    end)
    captioned(column, nil, function(f) f.field("emul_screen_lb", "emul_screen") end)
end)

-- The debug panel: the debugger's variables.
layOut(KV.extraPanel("debug"), function(column) column:addControl("debug_variables", 1) end)
