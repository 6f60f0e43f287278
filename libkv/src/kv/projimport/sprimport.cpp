/*
 * Adds the sprite part to the import dialog: a box with a palette treatment and a palette, the
 * lookup of a project's sprite list, and the names proposed for its sprites. getInfo() joins these
 * choices to the base record.
 */
#include "sprimport.h"

#include "kv/media/palettes.h"
#include "kv/media/sprite.h"
#include "kv/media/sprites.h"
#include "kv/project/project.h"

#include <QComboBox>
#include <QGroupBox>
#include <QVBoxLayout>

SprImport::SprImport(KV::Interface* iface, KV::Palettes* palettes)
    : ProjImportDlg(iface, "spr_import"), m_palettes(palettes)
{
    auto* box = new QGroupBox(tr("Palette:"), this);
    m_mode = new QComboBox(box);
    // The order matters: getInfo() derives the mode number from the position in this list.
    m_mode->addItems({tr("Image's palette, if not already added"), tr("Force the specified palette (adapt the image)"),
                      tr("Exchange with the specified palette")});
    m_palette = new QComboBox(box);
    if (palettes)
        m_palette->setModel(palettes);
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(m_mode);
    layout->addWidget(m_palette);
    addWidget(box);
}

QString SprImport::itemIdentifier(const KV::OrganizableObject& object, unsigned index) const
{
    // The cast relies on object being a list that objectFromProject() returned, which is a
    // Sprites.
    const auto& list = static_cast<const KV::Sprites&>(object);
    const KV::Sprite* sprite = index < list.count() ? list.at(index) : nullptr;
    return sprite ? sprite->property(QStringLiteral("Identifier")).toString() : QString();
}

KV::OrganizableObject* SprImport::objectFromProject(KV::Project* project) const
{
    return project ? dynamic_cast<KV::Sprites*>(project->file(KV::Project::Sprites)) : nullptr;
}

SprImportInfo SprImport::getInfo() const
{
    SprImportInfo info;
    populateBaseInfo(info);
    // Positions 0 to 2 become modes 1 to 3.
    info.paletteMode = m_mode->currentIndex() + 1;
    const int row = m_palette->currentIndex();
    // Rows of the combo box are indexes into m_palettes, its model; with nothing selected the row
    // is -1.
    info.palette = m_palettes && row >= 0 ? m_palettes->at(unsigned(row)) : nullptr;
    return info;
}
