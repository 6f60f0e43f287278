#pragma once

#include "mugenglobal.h"

#include "kv/sound_editor/editor/soundeditor.h"

class MSound;
class MSounds;

namespace KV {
class Project;
} // namespace KV

// The engine's editor of SND sound archives over the core sound editor: every sound has a
// group and a number, shown and changed in two fields; groups are browsed, deleted and
// renamed whole or by a number interval; archives are exported to WAV files with a
// definition text and imported back; sounds added from files get identifiers from a
// dialog or from their file names.
class MSoundFileEditor : public KV::SoundEditor
{
    Q_OBJECT
public:
    explicit MSoundFileEditor(KV::SoundWorkspace* workspace);
    ~MSoundFileEditor() override;

    void release() override;
    void activate() override;
    void deactivate() override;
    // One identifier per file; a file the user discarded gets an invalid QVariant, and a
    // cancelled dialog appends nothing.
    void soundIdentifiers(const QStringList& files, QList<QVariant>& ids) override;
    void soundChanged(KV::Sound* sound) override;

signals:
    void setGroup(int group);
    void setNumber(int number);

public slots:
    void delGroup();
    void renameGroup();
    void fileImport();
    void fileExport();
    void prevGrp();
    void grpChanged(int value);
    void nextGrp();
    void numChanged(int value);

private:
    void declareActions();
    void declareControls();
    void makeCurrent();
    MSounds* soundList() const;
    MSound* selectedSound() const;
    // The selected sound when a field edit may be written into it, else null.
    MSound* editableSound() const;
    // Selects the list position and shows it.
    void selectPosition(unsigned position);
    // The folder of the export and import file dialogs.
    QString startFolder(const KV::Project* project) const;
    void storeFolder(KV::Project* project, const QString& file);
    // Tells the user which files an export or import could not write or read.
    void reportFailure(const QString& title, const QStringList& files) const;
};
