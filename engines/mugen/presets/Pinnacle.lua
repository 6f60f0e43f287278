-- Pinnacle for the MUGEN engine: large toolbar buttons and roomy side panels while a project
-- of the engine is open. The chunk runs each time the engine becomes current; its lists
-- start empty and its panels without a layout. Panels are stacked boxes: every label above
-- its field, every field tall enough for a touch pad, buttons one under another.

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

fill("main", 32, {
    {"file_new", "file_open", "file_save"},
    {"edit_undo", "edit_redo"},
    {"edit_find_replace", "edit_find_replace_multi"},
    {"file_run", "debug_start_emul"},
})
fill("extra", 32, {
    {"view_left_panel", "view_right_panel", "view_actions"},
    {"view_zoomreset", "view_zoomfit", "view_zoomout", "view_zoomin"},
})
for _, editor in ipairs({{"definitions", "def"}, {"commands", "cmd"}, {"states", "st"}}) do
    local prefix = editor[2]
    fill(editor[1], 32, {{prefix .. "_new", prefix .. "_open", prefix .. "_save", prefix .. "_saveas"}})
end
fill("animations", 32, {
    {"anim_new", "anim_open", "anim_save"},
    {"anim_add", "anim_delete", "anim_duplicate", "anim_editcode"},
    {"anim_play", "anim_stop", "anim_save_gif"},
    {"anim_frame_add", "anim_frame_delete", "anim_frame_align"},
    {"anim_box_add_attack", "anim_box_add_collision", "anim_box_del", "anim_box_type", "anim_box_prev"},
})
fill("backgrounds", 32, {
    {"bgs_add", "bgs_delete", "bgs_duplicate"},
    {"bgs_play", "bgs_pause", "bgs_stop"},
})
fill("sprites", 32, {
    {"spr_new", "spr_open", "spr_save"},
    {"spr_add", "spr_delete", "spr_duplicate"},
    {"spr_edit_img", "spr_explorer"},
})
fill("sounds", 32, {
    {"snd_new", "snd_open", "snd_save"},
    {"snd_add", "snd_delete", "snd_duplicate"},
    {"snd_play", "snd_play_loop", "snd_pause", "snd_stop"},
})

-- The height of a field or button: a finger's width.
local touch = 32

-- A vertical box on `panel`, filled by `build(stack)`; nothing when the engine has no such
-- panel (its editor is not there).
local function layOut(panel, build)
    if not panel then return end
    local box = KV.verticalLayout()
    box.margin = 6
    box.spacing = 6
    panel.layout = box
    build(box)
end

-- Stacks controls in `box`, top to bottom.
local function stack(box)
    local place = {}
    function place.control(name)
        return box:addControl(name)
    end
    -- A field under its label.
    function place.field(label, field)
        box:addControl(label)
        box:addControl(field):minsize(0, touch)
    end
    function place.fields(list)
        for _, pair in ipairs(list) do place.field(pair[1], pair[2]) end
    end
    -- A scroll bar or slider, lying, as tall as a field.
    function place.bar(name)
        box:addControl(name):horizontal():minsize(0, touch)
    end
    -- A selector: its bar, its position text, the buttons that step it.
    function place.selector(bar, label, steps)
        place.bar(bar)
        box:addControl(label)
        if steps then place.tall(steps) end
    end
    -- Controls under each other, each as tall as a field.
    function place.tall(names)
        for _, name in ipairs(names) do box:addControl(name):minsize(0, touch) end
    end
    -- A group box holding a stack of its own.
    function place.group(name, fill)
        local inner = KV.verticalLayout(nil)
        fill(stack(inner))
        box:addControl(name):layout(inner)
    end
    -- The group box of an X and Y setting: X over Y.
    function place.axes(name)
        place.group(name, function(g) g.fields({{name .. "_x_lb", name .. "_x"}, {name .. "_y_lb", name .. "_y"}}) end)
    end
    function place.gap()
        box:addSpacing(12)
    end
    function place.rest()
        box:addVerticalSpacer()
    end
    return place
end

for _, editor in ipairs({{"definitions", "def_tree"}, {"commands", "cmd_tree"}, {"states", "st_tree"}}) do
    layOut(KV.panel(editor[1]), function(box)
        box:addControl(editor[2], 1)
    end)
end

layOut(KV.panel("animations"), function(box)
    local s = stack(box)
    s.selector("anim_sel", "anim_sel_lb", {"anim_prev_anim", "anim_next_anim"})
    s.fields({{"anim_number_lb", "anim_number"}, {"anim_name_lb", "anim_name"}})
    s.gap()
    s.control("anim_frame_lb")
    s.selector("anim_frame_sel", "anim_frame_sel_lb", {"anim_prev_frame", "anim_next_frame"})
    s.fields({
        {"anim_frame_grp_lb", "anim_frame_grp"}, {"anim_frame_num_lb", "anim_frame_num"},
        {"anim_frame_xaxis_lb", "anim_frame_xaxis"}, {"anim_frame_yaxis_lb", "anim_frame_yaxis"},
    })
    s.tall({"anim_pos_left", "anim_pos_right", "anim_pos_up", "anim_pos_down"})
    s.fields({
        {"anim_frame_time_lb", "anim_frame_time"}, {"anim_frame_flip_lb", "anim_frame_flip"},
        {"anim_frame_xscale_lb", "anim_frame_xscale"}, {"anim_frame_yscale_lb", "anim_frame_yscale"},
        {"anim_frame_angle_lb", "anim_frame_angle"},
    })
    s.tall({"anim_frame_loop"})
    s.gap()
    s.fields({
        {"anim_frame_trans_lb", "anim_frame_trans"}, {"anim_frame_transsrc_lb", "anim_frame_transsrc"},
        {"anim_frame_transdst_lb", "anim_frame_transdst"},
    })
    s.control("anim_frame_intp")
    s.tall({"anim_frame_intp_offset", "anim_frame_intp_blend", "anim_frame_intp_scale", "anim_frame_intp_angle"})
    s.gap()
    s.tall({"anim_onion_skin"})
    s.bar("anim_onion_sel")
    s.bar("anim_onion_framesel")
    s.control("anim_onion_lb"):wordwrap()
    s.tall({"anim_onion_find"})
    s.rest()
end)

-- Each element setting is a box of its own; X over Y.
layOut(KV.panel("backgrounds"), function(box)
    local s = stack(box)
    s.selector("bgs_sel", "bgs_sel_lb")
    s.fields({{"bgs_name_lb", "bgs_name"}, {"bgs_type_lb", "bgs_type"}})
    s.group("bgs_spr", function(g)
        g.fields({{"bgs_spr_grp_lb", "bgs_spr_grp"}, {"bgs_spr_num_lb", "bgs_spr_num"}})
        g.tall({"bgs_mask"})
    end)
    s.fields({{"bgs_anim_no_lb", "bgs_anim_no"}, {"bgs_id_lb", "bgs_id"}, {"bgs_layer_lb", "bgs_layer"}})
    s.tall({"bgs_pos_link"})
    for _, setting in ipairs({"start", "delta", "velocity", "tile", "tile_spacing"}) do s.axes("bgs_" .. setting) end
    s.fields({{"bgs_trans_lb", "bgs_trans"}, {"bgs_transsrc_lb", "bgs_transsrc"}, {"bgs_transdst_lb", "bgs_transdst"}})
    for _, axis in ipairs({"x", "y"}) do
        local name = "bgs_sin_" .. axis
        s.group(name, function(g)
            g.fields({
                {name .. "_ampl_lb", name .. "_ampl"}, {name .. "_period_lb", name .. "_period"},
                {name .. "_offset_lb", name .. "_offset"},
            })
        end)
    end
    s.group("bgs_scale", function(g)
        g.axes("bgs_scale_start")
        g.axes("bgs_scale_delta")
    end)
    s.group("bgs_window", function(g)
        g.fields({
            {"bgs_window_mode_lb", "bgs_window_mode"}, {"bgs_window_left_lb", "bgs_window_left"},
            {"bgs_window_top_lb", "bgs_window_top"}, {"bgs_window_right_lb", "bgs_window_right"},
            {"bgs_window_bottom_lb", "bgs_window_bottom"},
        })
    end)
    s.axes("bgs_window_delta")
    s.group("bgs_parallax", function(g)
        g.fields({
            {"bgs_parallax_mode_lb", "bgs_parallax_mode"}, {"bgs_parallax_top_lb", "bgs_parallax_top"},
            {"bgs_parallax_bottom_lb", "bgs_parallax_bottom"},
        })
    end)
    s.group("bgs_y_scale", function(g)
        g.fields({{"bgs_y_scale_start_lb", "bgs_y_scale_start"}, {"bgs_y_scale_delta_lb", "bgs_y_scale_delta"}})
    end)
    s.rest()
end)

layOut(KV.panel("sounds"), function(box)
    local s = stack(box)
    s.selector("snd_sel", "snd_sel_lb",
               {"snd_prev", "snd_next", "snd_prev_grp", "snd_next_grp", "snd_delete_grp", "snd_rename_grp"})
    s.fields({{"snd_grp_lb", "snd_grp"}, {"snd_num_lb", "snd_num"}})
    s.group("snd_selection", function(g)
        g.fields({{"snd_sel_start_lb", "snd_sel_start"}, {"snd_sel_end_lb", "snd_sel_end"}})
    end)
    s.fields({{"snd_curr_sample_lb", "snd_curr_sample"}})
    s.bar("snd_volume")
    s.gap()
    s.tall({"snd_tool_offset", "snd_tool_zoom", "snd_tool_select", "snd_tool_move", "snd_tool_hresize",
            "snd_tool_vresize", "snd_tool_draw"})
    s.control("snd_info_lb"):wordwrap()
    s.rest()
end)

-- The sprite fields over the image editor's layers, colours and tools; the editor shows the
-- controls of its mode.
layOut(KV.panel("sprites"), function(box)
    local s = stack(box)
    s.selector("spr_sel", "spr_sel_lb", {"spr_prev", "spr_next", "spr_prev_grp", "spr_next_grp"})
    s.fields({
        {"spr_name_lb", "spr_name"}, {"spr_grp_lb", "spr_grp"}, {"spr_num_lb", "spr_num"},
        {"spr_xaxis_lb", "spr_xaxis"}, {"spr_yaxis_lb", "spr_yaxis"},
    })
    -- The nudges and the alignments as icon grids: as buttons one under another they would
    -- push the rest of the panel out of sight.
    local function iconGrid(names, columns)
        local grid = KV.gridLayout()
        grid.spacing = 6
        for i, name in ipairs(names) do
            grid:addControl(name, (i - 1) // columns, (i - 1) % columns):minsize(touch, touch)
        end
        box:addLayout(grid, 0)
    end
    iconGrid({"spr_pos_left", "spr_pos_right", "spr_pos_up", "spr_pos_down"}, 4)
    iconGrid({"spr_align_topleft", "spr_align_topcenter", "spr_align_topright", "spr_align_centerleft",
              "spr_align_centercenter", "spr_align_centerright", "spr_align_bottomleft", "spr_align_bottomcenter",
              "spr_align_bottomright"}, 3)
    s.tall({"spr_dec_load", "spr_trans_color", "spr_switch_pal"})
    s.control("spr_info_lb"):wordwrap()
    s.gap()
    s.tall({"spr_onion_skin"})
    s.bar("spr_onion_sel")
    s.control("spr_onion_lb")
    s.gap()
    iconGrid({"spr_openimg", "spr_saveimgas", "spr_saveimg_aligned", "spr_delete_grp", "spr_rename_grp", "spr_align"}, 3)
    box:addControl("spr_layers_list", 1)
    s.tall({"spr_layers_blendmode", "spr_layers_opacity", "spr_layers_menu", "spr_layer_save", "spr_layer_play"})
    s.tall({"spr_foreground", "spr_background"})
    s.tall({"spr_tool_canvasmove", "spr_tool_selmove", "spr_tool_rectsel", "spr_tool_freesel", "spr_tool_magicwand",
            "spr_tool_picker", "spr_tool_pen", "spr_tool_eraser", "spr_tool_remap_pen", "spr_tool_paintbucket"})
    s.rest()
end)

layOut(KV.extraPanel("palettes"), function(box)
    local s = stack(box)
    s.selector("pal_sel", "pal_sel_lb", {"pal_prev", "pal_next", "pal_prev_grp", "pal_next_grp"})
    s.fields({{"pal_grp_lb", "pal_grp"}, {"pal_num_lb", "pal_num"}})
    -- The grid keeps a usable cell size; the other palette commands are in the menu.
    box:addControl("pal_view", 1):minsize(192, 192)
    s.tall({"pal_undo", "pal_redo", "pal_set_color", "pal_pick_color", "pal_switch_count"})
end)

layOut(KV.extraPanel("thumbnails"), function(box)
    local s = stack(box)
    s.tall({"thumb_grp_list"})
    box:addControl("thumb_view", 1)
    s.tall({"thumb_action1", "thumb_action2", "thumb_action3", "thumb_action4", "thumb_save"})
end)

layOut(KV.extraPanel("controllers"), function(box)
    local s = stack(box)
    s.selector("bgctrls_def_sel", "bgctrls_def_sel_lb", {"bgctrls_def_add", "bgctrls_def_delete"})
    s.fields({{"bgctrls_def_name_lb", "bgctrls_def_name"}, {"bgctrls_def_loop_lb", "bgctrls_def_loop"}})
    s.group("bgctrls_def_ids", function(g)
        local ids = {}
        for i = 1, 10 do ids[i] = "bgctrls_def_id_" .. i end
        g.tall(ids)
    end)
    s.gap()
    s.selector("bgctrls_sel", "bgctrls_sel_lb", {"bgctrls_add", "bgctrls_delete"})
    s.fields({{"bgctrls_type_lb", "bgctrls_type"}, {"bgctrls_name_lb", "bgctrls_name"}})
    s.group("bgctrls_time", function(g)
        g.fields({
            {"bgctrls_start_time_lb", "bgctrls_start_time"}, {"bgctrls_end_time_lb", "bgctrls_end_time"},
            {"bgctrls_loop_time_lb", "bgctrls_loop_time"},
        })
    end)
    -- The value fields: the editor shows those of the controller's type.
    s.tall({"bgctrls_bool"})
    s.fields({{"bgctrls_anim_no_lb", "bgctrls_anim_no"}})
    s.tall({"bgctrls_x_lb", "bgctrls_x", "bgctrls_y_lb", "bgctrls_y"})
    s.fields({{"bgctrls_ampl_lb", "bgctrls_ampl"}, {"bgctrls_period_lb", "bgctrls_period"},
              {"bgctrls_offset_lb", "bgctrls_offset"}})
    s.rest()
end)

layOut(KV.extraPanel("stage"), function(box)
    local s = stack(box)
    s.tall({"stage_hires", "stage_auto_turn", "stage_reset_bg"})
    s.group("stage_scale", function(g)
        g.fields({{"stage_scale_x_lb", "stage_scale_x"}, {"stage_scale_y_lb", "stage_scale_y"}})
    end)
    box:addControl("stage_properties", 1)
end)

layOut(KV.extraPanel("organizer"), function(box)
    box:addControl("org_list", 1)
    stack(box).tall({"org_top", "org_up_10", "org_up", "org_down", "org_down_10", "org_bottom", "org_auto"})
end)

-- The emulator page: how the next run starts, and how the training dummy behaves. Its
-- settings are many and short, so each group holds its labels beside their fields.
layOut(KV.panel("emulator"), function(box)
    local s = stack(box)
    s.tall({"emul_start"})
    s.field("emul_engine_lb", "emul_engine")
    local function beside(group, pairs, wide)
        local grid = KV.gridLayout(nil)
        grid.spacing = 6
        for row, pair in ipairs(pairs) do
            grid:addControl(pair[1], row - 1, 0)
            grid:addControl(pair[2], row - 1, 1):minsize(0, touch)
        end
        if wide then grid:addControl(wide, #pairs, 0, 1, 2):minsize(0, touch) end
        box:addControl(group):layout(grid)
    end
    beside("emul_match", {
        {"emul_match_mode_lb", "emul_match_mode"}, {"emul_enemy_lb", "emul_enemy"},
        {"emul_rounds_lb", "emul_rounds"}, {"emul_time_lb", "emul_time"},
        {"emul_explod_mode_lb", "emul_explod_mode"},
    }, "emul_debug_info")
    beside("emul_training", {
        {"emul_dummy_ctrl_lb", "emul_dummy_ctrl"}, {"emul_guard_mode_lb", "emul_guard_mode"},
        {"emul_dummy_mode_lb", "emul_dummy_mode"}, {"emul_distance_lb", "emul_distance"},
        {"emul_button_jam_lb", "emul_button_jam"}, {"emul_ai_level_lb", "emul_ai_level"},
    })
    s.field("emul_screen_lb", "emul_screen")
    s.rest()
end)

-- The debug panel: the debugger's variables.
layOut(KV.extraPanel("debug"), function(box) box:addControl("debug_variables", 1) end)
