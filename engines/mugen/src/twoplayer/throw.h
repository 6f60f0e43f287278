#pragma once

#include "mugenglobal.h"

#include <QVector>

// Player 2's place at one element of a hold: its axis from player 1's axis in player 1's
// local units (x to the right, y downwards), and its sprite priority.
struct Bind
{
    double x = 75.0;
    double y = 0.0;
    int priority = 0;
};

// What the throw creator hands its script. An animation without a selection is -1.
struct Throw
{
    int stateDef = 0;
    int startAnimation = -1;
    int throwingAnimation = -1;
    int thrownAnimation = -1;
    int xVelocity = 0;
    int yVelocity = 0;
    QVector<Bind> binds;
};
