#pragma once

#include "mugenglobal.h"

#include "engine/gameplay/character/mcharacterdata.h"
#include "engine/gameplay/character/mreleaser.h"

namespace KV {
class CodeDocument;
class Project;
} // namespace KV

namespace Engine {

class MFile;
class MTextFile;

// Reads one character from its opened DEF: info, commands, constants, states, sounds,
// sprites, animations, palettes and learned AI, each through its own reader. Files the
// project holds open in the editor are read from their documents, unsaved edits included.
class MCharacterLoader
{
public:
    // The same file object is reopened for every file the DEF names; defName names the DEF
    // in the messages.
    MCharacterLoader(MFile& file, const char* folder, const char* defName, const KV::Project* project);
    ~MCharacterLoader();
    MCharacterLoader(const MCharacterLoader&) = delete;
    MCharacterLoader& operator=(const MCharacterLoader&) = delete;

    // The record; null on failure on the render thread, else a record with loadFailed for
    // the caller to release there.
    MCharacterData* load();

    // Opens a file the DEF names: the project's document of that type when it has one,
    // else the file against the folder. Types: 3 animations, 4 constants and states,
    // 6 commands.
    static bool openFile(MFile& file, const char* name, const char* mode, const char* folder,
                         const KV::Project* project, int type);
    // The document's current text in its own encoding (not the local 8-bit one, which would
    // garble a Shift-JIS or GBK text), copied into a block the file owns.
    static bool openDocument(MFile& file, const KV::CodeDocument& document);

private:
    bool readInfo();
    bool readCommands();
    bool readConstants();
    bool readStates();
    bool readStateFile(const char* key, const char* logFormat);
    bool readCommonStates();
    bool readSounds();
    bool readSprites();
    bool readAnimations();
    bool readPalettes();
    void sharePalettes();
    void readAIHints();

    // The DEF's [Files] value of the key, or null when absent or empty.
    const char* filesValue(const char* key) const;
    // The value of a key the character cannot do without; null after naming the key.
    const char* requiredFile(const char* key) const;
    // Clears what the readers say of a failure before the next one reads.
    static void beginStep();
    // Opens and loads a named file into the shared text; false after "Can't read file %s\n".
    bool loadText(const char* name, int type);
    // The path of a named file against the folder, its folder part into folder.
    bool resolve(const char* name, char* path, char* folder) const;
    bool reopenBinary(const char* name, char* folder);
    bool parseStates(const char* name);
    bool cancelled() const;
    // "Error in <file>:<line>: <fault>": what the reader said first, with the reason it
    // left in the last-error text.
    void parseError(const char* name) const;
    // The same, then the character's version when it decided the failure.
    void stateError(const char* name) const;
    MCharacterData* fail();

    MFile& m_file;
    const char* m_folder;
    const char* m_defName;
    const KV::Project* m_project;
    MReleased<MTextFile> m_def;
    MReleased<MTextFile> m_text;
    MReleased<MCharacterData> m_data;
};

} // namespace Engine
