-- Trellis: a light workspace for bright rooms, with light code colours and compact
-- toolbar buttons.

stylesheet = "Light"
colorset = "Light"
iconset = "Nuvola"

function apply()
    local start = KV.toolBar("start")
    start.iconSize = 22
    start:addButton("file_new")
    start:addButton("file_open")
    start:addButton("file_open_archive")
    start:addButton("file_open_single")
    start:addSeparator()
    start:addButton("tools_options")
    start:addButton("help_about")
end
