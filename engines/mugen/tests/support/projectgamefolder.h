#pragma once

#include "support/gamefolder.h"

// A game folder for running the fixture set's ryuu as a character project: the set's 3S data,
// common files and fonts, ryuu and the pacman stage (the configuration's start stage, since
// no screenpack is loaded), at 320 x 240.
class ProjectGameFolder : public FlowTest::GameFolder
{
public:
    ProjectGameFolder();
    // The project's definition, below the folder.
    QString characterDef() const;
};
