/*
 * Runs a project's HTML export through an HTMLExport built for the one call; the free function is
 * the exported entry to the same method and asks for no report.
 */
#include "project/mproject.h"

#include "export/htmlexport.h"

bool MProject::exportToHTML(const QString& fileName, const HTMLInfo& info, const QVector<CommandInfo>& commands,
                            KV::JobStats* stats, HTMLReport* report) const
{
    // Takes the report when the caller passes null, since run works on a reference.
    HTMLReport own;
    HTMLExport page(*this, fileName, info, commands, stats);
    return page.run(report ? *report : own);
}

KV_ENTRY_POINT bool exportProjectToHTML(MProject* project, const QString& fileName, const MProject::HTMLInfo& info,
                                        const QVector<MProject::CommandInfo>& commands, KV::JobStats* stats)
{
    return project->exportToHTML(fileName, info, commands, stats);
}
