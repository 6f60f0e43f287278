-- Pinnacle: the dark workspace with large toolbar buttons for high-resolution screens
-- and touch pads.

stylesheet = "Dark"
colorset = "Dark"
iconset = "Nuvola"

function apply()
    local start = KV.toolBar("start")
    start.iconSize = 32
    start:addButton("file_new")
    start:addButton("file_open")
    start:addButton("file_open_archive")
    start:addSeparator()
    start:addButton("file_welcome")
    start:addButton("tools_options")
    start:addSeparator()
    start:addButton("check_updates")
    start:addButton("help_about")
end
