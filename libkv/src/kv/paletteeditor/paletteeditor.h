#pragma once

#include "kv/core/rgba.h"
#include "kv/editor/extraeditor.h"

#include <QList>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace KV {

class Palette;
class PaletteEditorPrivate;
class Palettes;
class PaletteWidget;

// The side editor "palettes": one palette of the sprite set's list at a time in a palette
// widget, every colour change written back into it, with the commands of the "palettes"
// menu. Engines supply the palette identifiers.
class KV_EXPORT PaletteEditor : public ExtraEditor
{
    Q_OBJECT
public:
    // On the published interface.
    PaletteEditor();
    ~PaletteEditor() override;

    const char* name() const override;
    QString displayName() const override;
    bool isModified() const override;
    void activate() override;
    void engineSwitched(bool on) override;
    void retranslate() override;

    // The identifier of one new palette; false when the user refuses.
    virtual bool paletteIdentifier(QVariant& id) const = 0;
    // One identifier per file and whether their colours are stored reversed; fewer
    // identifiers than files is a refusal.
    virtual void paletteIdentifiers(const QStringList& files, QList<QVariant>& ids, bool& reversed) const = 0;
    // Another palette (or none) became current.
    virtual void paletteChanged(Palette* palette);
    // Refreshes what shows the palettes' effect.
    virtual void remapChanged();

    PaletteWidget* widget() const;
    Palettes* palettes() const;
    Palette* currentPalette() const;
    // The palette list of the sprite editor's file, or null.
    void setPalettes(Palettes* list);
    void setCurrentPalette(Palette* palette);
    // Stores colours from outside: into the palette of the identifier asked for, or a new one.
    void setPalette(RGBA (&colors)[256]);
    bool canChangeFieldValue() const;
    // Makes the "sprites" editor current; false when it cannot be shown.
    bool switchToSprites();

signals:
    void enabled(bool on);
    void currentPaletteChanged();

protected:
    // The selector and the palette view; engines add their fields after these.
    void createControls() override;

private:
    friend class PaletteEditorPrivate;
    std::unique_ptr<PaletteEditorPrivate> d;
};

} // namespace KV
