
; The command file of a character: the commands the player can enter and the state
; changes they lead to.
;
;-| Button Remapping |-----------------------------------------------------
; This section lets you remap the player's buttons (to easily change the
; button configuration). The format is:
;   old_button = new_button
; If new_button is left blank, the button cannot be pressed.
;
;-| Default Values |-------------------------------------------------------
; command.time sets the default value of the "time" parameter of every
; command (below); command.buffer.time sets the default of "buffer.time".
;
;-| Commands |-------------------------------------------------------------
; A command is a block with these parameters:
;
;   [Command]
;   name = some_name
;   command = the command
;   time = time (optional)
;   buffer.time = time (optional)
;
; - some_name
;   A name to give the command. The states use it to find out whether the
;   command was entered (the trigger "command"). Several commands may share
;   a name: any of them then counts as the named command. Names are
;   case-sensitive: "QCF_a" is not the same as "qcf_a" or "QCF_A".
;
; - the command
;   The keys that make the command, separated by commas, in the order they
;   have to be entered. Each key is a direction, a button or a combination.
;
;   Directions:
;     B, DB, D, DF, F, UF, U, UB
;     (back, down-back, down, down-forward, forward, up-forward, up and
;     up-back; "forward" is the direction the character faces)
;
;   Buttons:
;     a, b, c, x, y, z, s
;     (s is the start button)
;
;   Prefixes in front of a key:
;     /  the key must be held down
;          "/D"       hold the down direction
;          "/DB, a"   hold down-back while pressing a
;     ~  the key must be released
;          "~a"       release the a button
;          "~D, F, a" release down, press forward, then a
;        A number after ~ is the time the key must have been held before its
;        release counts:
;          "~30a"     hold a for at least 30 ticks, then release it
;     $  a direction prefix: the direction counts when the joystick points
;        that way or to either side of it
;          "$D"       any of DB, D and DF
;          "$B"       any of DB, B and UB
;     +  keys pressed together
;          "a+b"      press a and b at the same moment
;          "/F,x+y"   hold forward and press x and y together
;     >  no other key may be pressed between the previous key and this one
;          "a, >~a"   press a, then release it with nothing else in between
;
;   A command is entered when its keys come in order within the time below;
;   keys not named by the command may come in between, unless the ">" prefix
;   forbids them.
;
; - time (optional)
;   The number of ticks (game ticks, 60 a second) within which the whole
;   command has to be entered. Without it the default below applies.
;
; - buffer.time (optional)
;   The number of ticks during which the command counts as entered after its
;   last key, so that a state can react a little later. Without it the
;   default below applies. A value of 1 means only the tick of the last key.
;
; Examples (commented out):
;
;   [Command]                   ; quarter circle forward and x
;   name = "QCF_x"
;   command = ~D, DF, F, x
;
;   [Command]                   ; charge back, then forward and a
;   name = "charge_F_a"
;   command = ~60$B, F, a
;   time = 10
;
;   [Command]                   ; all three kicks at once
;   name = "3_kicks"
;   command = a+b+c
;
;   [Command]                   ; release x, holding down
;   name = "hold_D_release_x"
;   command = /D, ~x
;
;   [Command]                   ; dash forward
;   name = "FF"
;   command = F, F
;   time = 10
;
;   [Command]                   ; press and release a with nothing between
;   name = "tap_a"
;   command = a, >~a
;   buffer.time = 3
;
; Commands with longer keys should come before those with shorter ones that
; end in the same way, so that the longer one is found first.

;-| Button Remapping |-----------------------------------------------------
[Remap]
x = x
y = y
z = z
a = a
b = b
c = c
s = s

;-| Default Values |-------------------------------------------------------
[Defaults]
; Default time within which a command must be entered (minimum 1)
command.time = 15

; Default number of ticks a command stays entered (minimum 1, maximum 30)
command.buffer.time = 1

;-| Commands |-------------------------------------------------------------
; Write the commands of the character here, the special moves first and the
; single buttons last.

;-| Entering states |------------------------------------------------------
; The state -1 below is run on every tick while the character can be
; controlled. Its ChangeState controllers move the character into the state
; of a move when the move's command was entered, for example:
;
;   [State -1, Fireball]
;   type = ChangeState
;   value = 1000
;   triggerall = command = "QCF_x"
;   trigger1 = statetype = S
;   trigger1 = ctrl
;
; Each controller checks its command and the situation (standing,
; crouching, in the air, having control) in its triggers. The controllers are
; checked from the top, and the first whose triggers hold changes the state,
; so put the stronger moves first.
;
; The ordinary moves of the engine (walking, jumping, crouching, guarding)
; are handled by the common states and need no controllers here.
;
; Don't remove the following line. It's required by the CMD standard.
[Statedef -1]

