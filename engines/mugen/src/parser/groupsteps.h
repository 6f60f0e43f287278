#pragma once

#include <functional>

// Steps between runs of equal groups in a list: the first position of the previous group's
// run before `position`, and the first position after it of another group; 0 when none.
unsigned previousGroupPosition(unsigned position, const std::function<int(unsigned)>& groupAt);
unsigned nextGroupPosition(unsigned position, unsigned count, const std::function<int(unsigned)>& groupAt);
