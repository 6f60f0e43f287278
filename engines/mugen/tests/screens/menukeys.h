#pragma once

// The key codes the screens' tests press: the menu moves, the first button, Escape and the
// function keys.
namespace MenuKeys {

constexpr int Up = 0x1;
constexpr int Right = 0x2;
constexpr int Down = 0x4;
constexpr int Left = 0x8;
constexpr int ButtonA = 0x10;
constexpr int ButtonB = 0x20;
constexpr int Escape = 0x01000000;
constexpr int F1 = 0x01000030;
constexpr int F2 = 0x01000031;

} // namespace MenuKeys
