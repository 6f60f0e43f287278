#pragma once

#include "kv/projimport/projimportdlg.h"

class QCheckBox;

// What the animation import dialog hands over: the base record and whether the sprites
// of the imported frames come along.
struct AnimImportInfo : ImportInfo
{
    bool importSprites = false;
};

// "Import from another project" for animations, with an "Import sprites" box.
class KV_EXPORT AnimImportDlg : public ProjImportDlg
{
    Q_OBJECT
public:
    explicit AnimImportDlg(KV::Interface* iface);

    QString itemIdentifier(const KV::OrganizableObject& object, unsigned index) const override;
    KV::OrganizableObject* objectFromProject(KV::Project* project) const override;
    AnimImportInfo getInfo() const;

private:
    QCheckBox* m_importSprites;
};
