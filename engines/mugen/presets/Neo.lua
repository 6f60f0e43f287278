-- Neo for the MUGEN engine: the toolbars while a project of the engine is open. The
-- chunk runs each time the engine becomes current; its lists start empty.

-- Fills the toolbar list `name`: buttons by action name, a separator between groups.
local function fill(name, size, groups)
    local bar = KV.toolBar(name)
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
