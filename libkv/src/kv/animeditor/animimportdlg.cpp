/*
 * Adapts the general project import dialog to animations: it picks the animation list out of a
 * project, names its entries and adds the sprite choice to the result.
 */
#include "animimportdlg.h"

#include "kv/code/animationcode.h"
#include "kv/code/animations.h"
#include "kv/project/project.h"

#include <QCheckBox>

AnimImportDlg::AnimImportDlg(KV::Interface* iface)
    : ProjImportDlg(iface, "anim_import"), m_importSprites(new QCheckBox(tr("Import sprites"), this))
{
    addWidget(m_importSprites);
}

QString AnimImportDlg::itemIdentifier(const KV::OrganizableObject& object, unsigned index) const
{
    const auto& list = static_cast<const KV::Animations&>(object);
    // The object must be an animation list, as objectFromProject returns, because the cast is
    // unchecked. An index past the end gives an empty string.
    return index < list.count() ? list.at(index)->property(QStringLiteral("Identifier")).toString() : QString();
}

KV::OrganizableObject* AnimImportDlg::objectFromProject(KV::Project* project) const
{
    return project ? dynamic_cast<KV::Animations*>(project->file(KV::Project::Animations)) : nullptr;
}

AnimImportInfo AnimImportDlg::getInfo() const
{
    AnimImportInfo info;
    populateBaseInfo(info);
    info.importSprites = m_importSprites->isChecked();
    return info;
}
