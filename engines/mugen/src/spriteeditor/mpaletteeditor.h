#pragma once

#include "mugenglobal.h"

#include "kv/paletteeditor/paletteeditor.h"

class MPalette;

// The engine's palette editor: palettes known by group and number, 32 or 256 colours,
// group navigation, and the identifiers of new palettes asked with AddPal.
class MPaletteEditor : public KV::PaletteEditor
{
    Q_OBJECT
public:
    MPaletteEditor();

    void release() override;
    bool paletteIdentifier(QVariant& id) const override;
    // One entry per file; a file whose group question was cancelled gets an invalid one.
    void paletteIdentifiers(const QStringList& files, QList<QVariant>& ids, bool& reversed) const override;
    void paletteChanged(KV::Palette* palette) override;

signals:
    void setGroup(int group);
    void setNumber(int number);
    void setColorCount(unsigned short count);

public slots:
    void switchCount();
    void prevGrp();
    void grpChanged(int value);
    void nextGrp();
    void numChanged(int value);

private:
    // The group and number fields, after the core's controls.
    void createControls() override;
    MPalette* current() const;
};
