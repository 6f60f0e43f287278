#pragma once

#include "kv/engineapi/engineprivate.h"

namespace KV {

// An engine plug-in as the rest of the system sees it: everything engine-specific
// (projects, files, editors, tools, search, documentation strings, scripts, debuggers).
class KV_EXPORT Engine : public EnginePrivate
{
public:
    // The named strings of queryString().
    enum StringType {
        CommentToken = 0,
        EngineName = 1,
        ExecutableName = 2,
        ProjectFilter = 3,
        ProjectTypeName = 4,
        ToolName = 6,
        ToolIcon = 7,
    };

    using EnginePrivate::EnginePrivate;

    // Empty for a type or index the engine does not know.
    virtual QString queryString(StringType type, unsigned index) const = 0;
    // File type -> file-name pattern for the file dialogs and for typing files by name.
    virtual QMap<int, QString> singleFileFilters() const = 0;
    // A new empty file of that type (counted: the caller adds it to the project or
    // releases it).
    virtual ProjectFile* createFile(int fileType, Project* project) = 0;
};

} // namespace KV
