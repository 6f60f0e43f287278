-- Trellis for the MUGEN engine: a compact main toolbar without the clipboard group
-- while a project of the engine is open. The chunk runs each time the engine becomes
-- current; its lists start empty.

-- Fills the toolbar list `name`: buttons by action name, a separator between groups.
local function fill(name, size, groups)
    local bar = KV.toolBar(name)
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
