-- Writes the states of a throw from the throw creator's values.
-- info: StateDef, P1AnimStart, P1Anim, P2Anim, XVelocity, YVelocity, BindCount
-- binds[1..BindCount]: X, Y (player 1's units), SprPriority (player 2's)
-- Returns the text to insert into the state file.

local lines = {}

local function add(line)
    lines[#lines + 1] = line or ""
end

-- A number without trailing zeros: 75, -12.5, 0.125.
local function number(value)
    local text = string.format("%.3f", value)
    text = text:gsub("0+$", ""):gsub("%.$", "")
    if text == "-0" then
        return "0"
    end
    return text
end

local function header(state, name)
    add(string.format("[State %d, %s]", state, name))
end

local start = info.StateDef
local hold = start + 1
local held = start + 2
local released = start + 3

-- The grab: player 1's start animation with a throw that sends both players on.
add("; Throw")
add(string.format("[Statedef %d]", start))
add("type = S")
add("movetype = A")
add("physics = S")
add("juggle = 0")
add("velset = 0,0")
add("ctrl = 0")
add(string.format("anim = %d", info.P1AnimStart))
add()
header(start, "Grab")
add("type = HitDef")
add("trigger1 = Time = 0")
add("attr = S, NT")
add("hitflag = M-")
add("priority = 1, Miss")
add("sparkno = -1")
add("guard.dist = 0")
add("p1facing = 1")
add("p2facing = 1")
add(string.format("p1stateno = %d", hold))
add(string.format("p2stateno = %d", held))
add("fall = 1")
add()
header(start, "Missed")
add("type = ChangeState")
add("trigger1 = AnimTime = 0")
add("value = 0")
add("ctrl = 1")
add()

-- The hold: player 1 throws, binding player 2 element by element.
add("; Throwing")
add(string.format("[Statedef %d]", hold))
add("type = S")
add("movetype = A")
add("physics = N")
add("velset = 0,0")
add("ctrl = 0")
add(string.format("anim = %d", info.P1Anim))
add()
for element = 1, info.BindCount do
    local bind = binds[element]
    header(hold, "Bind " .. element)
    add("type = TargetBind")
    add(string.format("trigger1 = AnimElemNo(0) = %d", element))
    add(string.format("pos = %s, %s", number(bind.X), number(bind.Y)))
    add()
end
header(hold, "Release")
add("type = TargetState")
add("trigger1 = AnimTime = 0")
add(string.format("value = %d", released))
add()
header(hold, "End")
add("type = ChangeState")
add("trigger1 = AnimTime = 0")
add("value = 0")
add("ctrl = 1")
add()

-- Player 2 while held (in player 1's states, so its nearest enemy is player 1): the thrown
-- animation of player 1's file at each bind's priority.
add("; Thrown")
add(string.format("[Statedef %d]", held))
add("type = A")
add("movetype = H")
add("physics = N")
add("velset = 0,0")
add()
header(held, "Animation")
add("type = ChangeAnim2")
add("trigger1 = Time = 0")
add(string.format("value = %d", info.P2Anim))
add()
for element = 1, info.BindCount do
    header(held, "Priority " .. element)
    add("type = SprPriority")
    add(string.format("trigger1 = EnemyNear, AnimElemNo(0) = %d", element))
    add(string.format("value = %d", binds[element].SprPriority))
    add()
end

-- Player 2 released with the velocities, falling until it lands.
add("; Released")
add(string.format("[Statedef %d]", released))
add("type = A")
add("movetype = H")
add("physics = A")
add(string.format("velset = %d, %d", info.XVelocity, info.YVelocity))
add("ctrl = 0")
add()
header(released, "Land")
add("type = SelfState")
add("trigger1 = Vel Y > 0")
add("trigger1 = Pos Y >= 0")
add("value = 5100")
add()

return table.concat(lines, "\n")
