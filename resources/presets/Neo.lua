-- Neo: the default workspace of Korvane. A dark style with the Dark colours and the
-- Nuvola icons; while no project is open the main toolbar offers starting points.
-- The options "stylesheet", "colorset" and "iconset" win over the choices below.

stylesheet = "Dark"
colorset = "Dark"
iconset = "Nuvola"

function apply()
    local start = KV.toolBar("start")
    start.iconSize = 24
    start:addButton("file_new")
    start:addButton("file_open")
    start:addButton("file_open_archive")
    start:addButton("file_open_single")
    start:addSeparator()
    start:addButton("file_welcome")
    start:addSeparator()
    start:addButton("tools_options")
    start:addButton("ref_docs")
    start:addButton("help_about")
end
