-- Neo: the default workspace of Korvane. A dark style with the Dark colours and the
-- Nuvola icons; while no project is open the main toolbar offers starting points.
-- The options "stylesheet", "colorset" and "iconset" win over the choices below.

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
    fill("start", 24, {
        {"file_new", "file_open", "file_open_archive", "file_open_single"},
        {"file_welcome"},
        {"tools_options", "ref_docs", "help_about"},
    })
end
