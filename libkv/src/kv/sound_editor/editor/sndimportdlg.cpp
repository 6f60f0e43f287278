/*
 * Supplies the import dialog with a project's sound list and the identifiers in it. The cast in
 * itemIdentifier is unchecked, so its object must be a Sounds; objectFromProject returns either
 * such a list or null.
 */
#include "sndimportdlg.h"

#include "kv/media/sound.h"
#include "kv/media/sounds.h"
#include "kv/project/project.h"

SndImportDlg::SndImportDlg(KV::Interface* iface)
    : ProjImportDlg(iface, "snd_import")
{
}

QString SndImportDlg::itemIdentifier(const KV::OrganizableObject& object, unsigned index) const
{
    const auto& list = static_cast<const KV::Sounds&>(object);
    const KV::Sound* sound = list.at(index);
    return sound ? sound->property(QStringLiteral("Identifier")).toString() : QString();
}

KV::OrganizableObject* SndImportDlg::objectFromProject(KV::Project* project) const
{
    return project ? dynamic_cast<KV::Sounds*>(project->file(KV::Project::Sounds)) : nullptr;
}

ImportInfo SndImportDlg::getInfo() const
{
    ImportInfo info;
    populateBaseInfo(info);
    return info;
}
