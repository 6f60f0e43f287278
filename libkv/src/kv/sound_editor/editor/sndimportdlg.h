/*
 * Adapts the general project import dialog to sounds by overriding how the list is found and how
 * its entries are identified.
 */
#pragma once

#include "kv/projimport/projimportdlg.h"

// "Import from another project" for sounds.
class KV_EXPORT SndImportDlg : public ProjImportDlg
{
    Q_OBJECT
public:
    explicit SndImportDlg(KV::Interface* iface);

    QString itemIdentifier(const KV::OrganizableObject& object, unsigned index) const override;
    KV::OrganizableObject* objectFromProject(KV::Project* project) const override;
    ImportInfo getInfo() const;
};
