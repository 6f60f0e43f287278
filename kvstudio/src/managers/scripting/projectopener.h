#pragma once

class EEngine;
class QString;

namespace KV {
class Archive;
class ParentProject;
class Project;
} // namespace KV

namespace KVS {

// What the scripts' project functions open projects through: the main window, which shows
// each in a new current tab.
class ProjectOpener
{
public:
    // A new project of the engine's project type `type`; null without an engine or when the
    // engine makes none.
    virtual KV::Project* newProject(EEngine* engine, int type, unsigned flags) = 0;
    // The project whose main file is `path` in `archive`, opened by the first engine that
    // takes the file into `parent` (null: a new parent project); null when none opens it.
    // Unless flag 1 is set, a file of the plain file system joins the recent-projects
    // history and has its folder kept as "project_path".
    virtual KV::Project* openProject(KV::ParentProject* parent, KV::Archive& archive, const QString& path,
                                     unsigned flags) = 0;

protected:
    ~ProjectOpener() = default;
};

} // namespace KVS
