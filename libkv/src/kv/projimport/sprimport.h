#pragma once

#include "kv/projimport/projimportdlg.h"

class QComboBox;

namespace KV {
class Palette;
class Palettes;
} // namespace KV

// What the sprite import dialog hands over: the base record, how the images' palettes are
// treated (1 to 3, a Sprite::PaletteMode) and the palette modes 2 and 3 use (not owned;
// null without one).
struct SprImportInfo : ImportInfo
{
    qint32 paletteMode = 1;
    KV::Palette* palette = nullptr;
};

// "Import from another project" for sprites, with the palette treatment below the
// destination list.
class KV_EXPORT SprImport : public ProjImportDlg
{
    Q_OBJECT
public:
    // `palettes` (may be null) fills the palette choice and outlives the dialog.
    SprImport(KV::Interface* iface, KV::Palettes* palettes);

    QString itemIdentifier(const KV::OrganizableObject& object, unsigned index) const override;
    KV::OrganizableObject* objectFromProject(KV::Project* project) const override;
    SprImportInfo getInfo() const;

private:
    KV::Palettes* m_palettes;
    QComboBox* m_mode;
    QComboBox* m_palette;
};
