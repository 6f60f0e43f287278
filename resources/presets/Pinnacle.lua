-- Pinnacle: the dark workspace with large toolbar buttons for high-resolution screens
-- and touch pads.

stylesheet = "Dark"
colorset = "Dark"
iconset = "Nuvola"

-- Fills the toolbar list `name`: buttons by action name, a separator between groups.
local function fill(name, size, groups)
    local bar = KV.toolBar(name)
    bar.iconSize = size
    for i, group in ipairs(groups) do
        if i > 1 then bar:addSeparator() end
        for _, action in ipairs(group) do bar:addButton(action) end
    end
end

function apply()
    fill("start", 32, {
        {"file_new", "file_open", "file_open_archive"},
        {"file_welcome", "tools_options"},
        {"check_updates", "help_about"},
    })
end
