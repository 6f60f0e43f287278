-- Neo for the MUGEN engine: the toolbars and side panels while a project of the engine is
-- open. The chunk runs each time the engine becomes current; its lists start empty and its
-- panels without a layout. Panels are laid out as grids: a label column beside a field
-- column, the editor's own groups as boxes of the same grid.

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

fill("main", 24, {
    {"file_new", "file_open", "file_save", "file_saveas"},
    {"edit_undo", "edit_redo"},
    {"edit_cut", "edit_copy", "edit_paste"},
    {"edit_find_replace"},
    {"file_run", "debug_start_emul"},
})
fill("extra", 24, {
    {"view_left_panel", "view_right_panel", "view_actions"},
    {"view_zoomreset", "view_zoomfit", "view_zoomout", "view_zoomin"},
})

-- The editors' own toolbars: their file commands, then what they do to their items.
local function fileActions(prefix)
    return {prefix .. "_new", prefix .. "_open", prefix .. "_save", prefix .. "_saveas", prefix .. "_saveas_utf8"}
end
fill("definitions", 24, {fileActions("def")})
fill("commands", 24, {fileActions("cmd")})
fill("states", 24, {fileActions("st"), {"st_var_list", "st_var_log"}})
fill("animations", 24, {
    fileActions("anim"),
    {"anim_add", "anim_delete", "anim_duplicate", "anim_editcode", "anim_code", "anim_save_gif"},
    {"anim_play", "anim_stop"},
    {"anim_frame_add", "anim_frame_delete", "anim_frameall_offset", "anim_frameall_time", "anim_frameall_flip",
     "anim_frameall_scale", "anim_frameall_trans", "anim_frame_align"},
    {"anim_box_add_attack", "anim_box_add_collision", "anim_box_del", "anim_box_delall", "anim_box_delall_anim",
     "anim_box_type", "anim_box_default", "anim_box_prev", "anim_box_allinst"},
})
fill("backgrounds", 24, {
    {"bgs_add", "bgs_delete", "bgs_duplicate"},
    {"bgs_play", "bgs_pause", "bgs_stop"},
})
fill("sprites", 24, {
    {"spr_new", "spr_open", "spr_save", "spr_saveas"},
    {"spr_add", "spr_delete", "spr_duplicate", "spr_saveimg", "spr_crop", "spr_resize"},
    {"spr_edit_img", "spr_explorer"},
    {"spr_export", "spr_import", "spr_import_proj"},
})
fill("sounds", 24, {
    {"snd_new", "snd_open", "snd_save", "snd_saveas"},
    {"snd_add", "snd_delete", "snd_duplicate", "snd_open_sample", "snd_save_sample", "snd_resample"},
    {"snd_play", "snd_play_loop", "snd_pause", "snd_stop"},
    {"snd_export", "snd_import", "snd_import_proj"},
})

-- A grid of two columns on `panel`, filled by `build(grid)`; nothing when the engine has
-- no such panel (its editor is not there).
local function layOut(panel, build)
    if not panel then return end
    local grid = KV.gridLayout()
    grid.margin = 4
    grid.spacing = 4
    panel.layout = grid
    build(grid)
end

-- Walks the rows of a grid: each call places one row and moves on.
local function rows(grid)
    local row = 0
    local place = {}
    -- A label and its field.
    function place.field(label, field)
        grid:addControl(label, row, 0)
        grid:addControl(field, row, 1)
        row = row + 1
    end
    function place.fields(list)
        for _, pair in ipairs(list) do place.field(pair[1], pair[2]) end
    end
    -- One control across both columns.
    function place.wide(name)
        local control = grid:addControl(name, row, 0, 1, 2)
        row = row + 1
        return control
    end
    -- A group box across both columns, with its own label and field grid.
    function place.group(name, fill)
        local inner = KV.gridLayout(nil)
        fill(rows(inner))
        place.wide(name):layout(inner)
    end
    -- A selector: its scroll bar over its position text, then the buttons that step it,
    -- one a row: their texts are too long to share one.
    function place.selector(bar, label, steps)
        place.wide(bar):horizontal()
        place.wide(label)
        if steps then place.cells(steps, 1) end
    end
    -- The group box of an X and Y setting, each axis under its own label.
    function place.axes(name)
        place.group(name, function(g) g.fields({{name .. "_x_lb", name .. "_x"}, {name .. "_y_lb", name .. "_y"}}) end)
    end
    -- Controls in `columns` columns across the grid, row by row.
    function place.cells(names, columns)
        local inner = KV.gridLayout()
        inner.spacing = 2
        for i, name in ipairs(names) do inner:addControl(name, (i - 1) // columns, (i - 1) % columns) end
        grid:addLayout(inner, row, 0, 1, 2)
        row = row + 1
    end
    function place.space()
        grid:addVerticalSpacer(row, 0)
        row = row + 1
    end
    return place
end

-- The code editors: their file's tree.
for _, editor in ipairs({{"definitions", "def_tree"}, {"commands", "cmd_tree"}, {"states", "st_tree"}}) do
    layOut(KV.panel(editor[1]), function(grid) rows(grid).wide(editor[2]) end)
end

layOut(KV.panel("animations"), function(grid)
    local p = rows(grid)
    p.selector("anim_sel", "anim_sel_lb", {"anim_prev_anim", "anim_next_anim"})
    p.fields({{"anim_number_lb", "anim_number"}, {"anim_name_lb", "anim_name"}})
    p.wide("anim_frame_lb")
    p.selector("anim_frame_sel", "anim_frame_sel_lb", {"anim_prev_frame", "anim_next_frame"})
    p.fields({
        {"anim_frame_grp_lb", "anim_frame_grp"}, {"anim_frame_num_lb", "anim_frame_num"},
        {"anim_frame_xaxis_lb", "anim_frame_xaxis"}, {"anim_frame_yaxis_lb", "anim_frame_yaxis"},
    })
    p.cells({"anim_pos_left", "anim_pos_right", "anim_pos_up", "anim_pos_down"}, 1)
    p.fields({
        {"anim_frame_time_lb", "anim_frame_time"}, {"anim_frame_flip_lb", "anim_frame_flip"},
        {"anim_frame_trans_lb", "anim_frame_trans"}, {"anim_frame_transsrc_lb", "anim_frame_transsrc"},
        {"anim_frame_transdst_lb", "anim_frame_transdst"}, {"anim_frame_xscale_lb", "anim_frame_xscale"},
        {"anim_frame_yscale_lb", "anim_frame_yscale"}, {"anim_frame_angle_lb", "anim_frame_angle"},
    })
    p.wide("anim_frame_loop")
    p.wide("anim_frame_intp")
    p.cells({"anim_frame_intp_offset", "anim_frame_intp_blend", "anim_frame_intp_scale", "anim_frame_intp_angle"}, 2)
    p.wide("anim_onion_skin")
    p.wide("anim_onion_sel"):horizontal()
    p.wide("anim_onion_framesel"):horizontal()
    p.cells({"anim_onion_find"}, 1)
    p.wide("anim_onion_lb"):wordwrap()
    p.space()
end)

layOut(KV.panel("backgrounds"), function(grid)
    local p = rows(grid)
    p.selector("bgs_sel", "bgs_sel_lb")
    p.fields({{"bgs_name_lb", "bgs_name"}, {"bgs_type_lb", "bgs_type"}})
    p.group("bgs_spr", function(g)
        g.fields({{"bgs_spr_grp_lb", "bgs_spr_grp"}, {"bgs_spr_num_lb", "bgs_spr_num"}})
        g.wide("bgs_mask")
    end)
    p.fields({{"bgs_anim_no_lb", "bgs_anim_no"}, {"bgs_id_lb", "bgs_id"}, {"bgs_layer_lb", "bgs_layer"}})
    p.wide("bgs_pos_link")
    for _, setting in ipairs({"start", "delta", "velocity", "tile", "tile_spacing"}) do p.axes("bgs_" .. setting) end
    p.fields({{"bgs_trans_lb", "bgs_trans"}, {"bgs_transsrc_lb", "bgs_transsrc"}, {"bgs_transdst_lb", "bgs_transdst"}})
    for _, axis in ipairs({"x", "y"}) do
        p.group("bgs_sin_" .. axis, function(g)
            for _, part in ipairs({"ampl", "period", "offset"}) do
                local name = "bgs_sin_" .. axis .. "_" .. part
                g.field(name .. "_lb", name)
            end
        end)
    end
    p.group("bgs_scale", function(g)
        g.axes("bgs_scale_start")
        g.axes("bgs_scale_delta")
    end)
    p.group("bgs_window", function(g)
        g.fields({
            {"bgs_window_mode_lb", "bgs_window_mode"}, {"bgs_window_left_lb", "bgs_window_left"},
            {"bgs_window_top_lb", "bgs_window_top"}, {"bgs_window_right_lb", "bgs_window_right"},
            {"bgs_window_bottom_lb", "bgs_window_bottom"},
        })
    end)
    p.axes("bgs_window_delta")
    p.group("bgs_parallax", function(g)
        g.fields({
            {"bgs_parallax_mode_lb", "bgs_parallax_mode"}, {"bgs_parallax_top_lb", "bgs_parallax_top"},
            {"bgs_parallax_bottom_lb", "bgs_parallax_bottom"},
        })
    end)
    p.group("bgs_y_scale", function(g)
        g.fields({{"bgs_y_scale_start_lb", "bgs_y_scale_start"}, {"bgs_y_scale_delta_lb", "bgs_y_scale_delta"}})
    end)
    p.space()
end)

-- The sound editor: the current sound, its identifiers, the waveform selection and tools.
layOut(KV.panel("sounds"), function(grid)
    local p = rows(grid)
    p.selector("snd_sel", "snd_sel_lb", {"snd_prev", "snd_next", "snd_prev_grp", "snd_next_grp"})
    p.fields({{"snd_grp_lb", "snd_grp"}, {"snd_num_lb", "snd_num"}})
    p.group("snd_selection", function(g)
        g.fields({{"snd_start_lb", "snd_sel_start"}, {"snd_end_lb", "snd_sel_end"}})
    end)
    p.fields({{"snd_curr_sample_lb", "snd_curr_sample"}})
    p.wide("snd_volume"):horizontal()
    p.cells({"snd_tool_offset", "snd_tool_zoom", "snd_tool_select", "snd_tool_move", "snd_tool_hresize",
               "snd_tool_vresize", "snd_tool_draw"}, 1)
    p.wide("snd_info_lb"):wordwrap()
    p.space()
end)

-- The sprite editor: the current sprite with its fields, axis and onion skin; in the image
-- editor its layers, colours and the ten tools. The editor shows the controls of its mode.
layOut(KV.panel("sprites"), function(grid)
    local p = rows(grid)
    p.selector("spr_sel", "spr_sel_lb", {"spr_prev", "spr_next", "spr_prev_grp", "spr_next_grp"})
    p.fields({
        {"spr_name_lb", "spr_name"}, {"spr_grp_lb", "spr_grp"}, {"spr_num_lb", "spr_num"},
        {"spr_xaxis_lb", "spr_xaxis"}, {"spr_yaxis_lb", "spr_yaxis"},
    })
    p.cells({"spr_pos_left", "spr_pos_right", "spr_pos_up", "spr_pos_down"}, 4)
    p.cells({"spr_align_topleft", "spr_align_topcenter", "spr_align_topright", "spr_align_centerleft",
             "spr_align_centercenter", "spr_align_centerright", "spr_align_bottomleft", "spr_align_bottomcenter",
             "spr_align_bottomright"}, 3)
    p.wide("spr_dec_load")
    p.wide("spr_trans_color")
    p.wide("spr_switch_pal")
    p.wide("spr_info_lb"):wordwrap()
    p.wide("spr_onion_skin")
    p.wide("spr_onion_sel"):horizontal()
    p.wide("spr_onion_lb")
    p.cells({"spr_openimg", "spr_saveimgas", "spr_saveimg_aligned", "spr_delete_grp", "spr_rename_grp", "spr_align"}, 3)
    p.wide("spr_layers_list")
    p.cells({"spr_layers_blendmode", "spr_layers_opacity"}, 2)
    p.cells({"spr_layers_menu", "spr_layer_save", "spr_layer_play"}, 3)
    p.cells({"spr_foreground", "spr_background"}, 2)
    p.cells({"spr_tool_canvasmove", "spr_tool_selmove", "spr_tool_rectsel", "spr_tool_freesel", "spr_tool_magicwand",
             "spr_tool_picker", "spr_tool_pen", "spr_tool_eraser", "spr_tool_remap_pen", "spr_tool_paintbucket"}, 1)
    p.space()
end)

-- The palettes of the sprite archive: the current one, its identifier and its colours.
layOut(KV.extraPanel("palettes"), function(grid)
    local p = rows(grid)
    p.selector("pal_sel", "pal_sel_lb", {"pal_prev", "pal_next", "pal_prev_grp", "pal_next_grp"})
    p.fields({{"pal_grp_lb", "pal_grp"}, {"pal_num_lb", "pal_num"}})
    p.wide("pal_view"):minsize(192, 192)
    p.cells({"pal_undo", "pal_redo", "pal_set_color", "pal_switch_color", "pal_pick_color", "pal_switch_count",
             "pal_apply_sprite", "pal_remap", "org_palette"}, 1)
    p.space()
end)

-- The sprite explorer: the group shown, its thumbnails and what the editor does with them.
layOut(KV.extraPanel("thumbnails"), function(grid)
    local p = rows(grid)
    p.wide("thumb_grp_list")
    p.wide("thumb_view")
    p.cells({"thumb_action1", "thumb_action2", "thumb_action3", "thumb_action4", "thumb_save"}, 1)
end)

-- The background controllers of the current background definition.
layOut(KV.extraPanel("controllers"), function(grid)
    local p = rows(grid)
    p.selector("bgctrls_def_sel", "bgctrls_def_sel_lb", {"bgctrls_def_add", "bgctrls_def_delete"})
    p.fields({{"bgctrls_def_name_lb", "bgctrls_def_name"}, {"bgctrls_def_loop_lb", "bgctrls_def_loop"}})
    p.group("bgctrls_def_ids", function(g)
        local ids = {}
        for i = 1, 10 do ids[i] = "bgctrls_def_id_" .. i end
        g.cells(ids, 2)
    end)
    p.selector("bgctrls_sel", "bgctrls_sel_lb", {"bgctrls_add", "bgctrls_delete"})
    p.fields({{"bgctrls_type_lb", "bgctrls_type"}, {"bgctrls_name_lb", "bgctrls_name"}})
    p.group("bgctrls_time", function(g)
        g.fields({
            {"bgctrls_start_time_lb", "bgctrls_start_time"}, {"bgctrls_end_time_lb", "bgctrls_end_time"},
            {"bgctrls_loop_time_lb", "bgctrls_loop_time"},
        })
    end)
    -- The value fields: the editor shows those of the controller's type.
    p.wide("bgctrls_bool")
    p.fields({
        {"bgctrls_anim_no_lb", "bgctrls_anim_no"}, {"bgctrls_x_lb", "bgctrls_x"}, {"bgctrls_y_lb", "bgctrls_y"},
        {"bgctrls_ampl_lb", "bgctrls_ampl"}, {"bgctrls_period_lb", "bgctrls_period"},
        {"bgctrls_offset_lb", "bgctrls_offset"},
    })
    p.space()
end)

-- The stage's own settings over its property grid.
layOut(KV.extraPanel("stage"), function(grid)
    local p = rows(grid)
    p.wide("stage_hires")
    p.wide("stage_auto_turn")
    p.wide("stage_reset_bg")
    p.group("stage_scale", function(g)
        g.fields({{"stage_scale_x_lb", "stage_scale_x"}, {"stage_scale_y_lb", "stage_scale_y"}})
    end)
    p.wide("stage_properties")
end)

layOut(KV.extraPanel("organizer"), function(grid)
    local p = rows(grid)
    p.wide("org_list")
    p.cells({"org_top", "org_bottom", "org_up", "org_down", "org_up_10", "org_down_10", "org_auto"}, 1)
end)

-- The emulator page: how the next run starts, and how the training dummy behaves.
layOut(KV.panel("emulator"), function(grid)
    local p = rows(grid)
    p.wide("emul_start")
    p.field("emul_engine_lb", "emul_engine")
    p.group("emul_match", function(g)
        g.fields({
            {"emul_match_mode_lb", "emul_match_mode"}, {"emul_enemy_lb", "emul_enemy"},
            {"emul_rounds_lb", "emul_rounds"}, {"emul_time_lb", "emul_time"},
            {"emul_explod_mode_lb", "emul_explod_mode"},
        })
        g.wide("emul_debug_info")
    end)
    p.group("emul_training", function(g)
        g.fields({
            {"emul_dummy_ctrl_lb", "emul_dummy_ctrl"}, {"emul_guard_mode_lb", "emul_guard_mode"},
            {"emul_dummy_mode_lb", "emul_dummy_mode"}, {"emul_distance_lb", "emul_distance"},
            {"emul_button_jam_lb", "emul_button_jam"}, {"emul_ai_level_lb", "emul_ai_level"},
        })
    end)
    p.field("emul_screen_lb", "emul_screen")
    p.space()
end)

-- The debug panel: the debugger's variables.
layOut(KV.extraPanel("debug"), function(grid) rows(grid).wide("debug_variables") end)
