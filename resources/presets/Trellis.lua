-- Trellis: a light workspace for bright rooms, with light code colours and compact
-- toolbar buttons.

stylesheet = "Light"
colorset = "Light"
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
    fill("start", 22, {
        {"file_new", "file_open", "file_open_archive", "file_open_single"},
        {"tools_options", "help_about"},
    })
end
