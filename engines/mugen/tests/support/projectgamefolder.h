#pragma once

#include "support/gamefolder.h"

// A game folder for running one character of a fixture set as a character project: the
// character's top folder under chars/, set A's 3S data, common files and fonts, and the pacman
// stage (the configuration's start stage, since no screenpack is loaded), at 320 x 240.
class ProjectGameFolder : public FlowTest::GameFolder
{
public:
    // setRoot: the set's root folder; definition: the character's DEF below chars/
    // ("ryuu/ryuu.def", "DC/Nightwing/Nightwing.def").
    ProjectGameFolder(const QString& setRoot, const QString& definition);
    // The project's definition, below the folder.
    QString characterDef() const;

private:
    QString m_definition;
};
