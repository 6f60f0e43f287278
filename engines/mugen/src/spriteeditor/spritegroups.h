#pragma once

#include "mugenglobal.h"

#include "groupdialogs/delgrp.h"
#include "groupdialogs/rengrp.h"

class MSprites;

// Removes the sprites of the group (or of its index interval) as one undo step; returns
// how many went.
int deleteSpriteGroup(MSprites& sprites, const DelGrpInfo& info);
// Moves the sprites of the group (or of its index interval) to the new group as one undo
// step, keeping their positions and indexes; returns how many moved.
int renameSpriteGroup(MSprites& sprites, const RenGrpInfo& info);
