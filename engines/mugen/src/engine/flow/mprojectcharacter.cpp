/*
 * Takes the text of the project's main file from the editor, parses it as a text file held in
 * memory and reduces it to palette numbers, a palette bit set and the file's name and folder. One
 * read() prepares the text and sets the names; the other fills the palette fields and then insists
 * on a [Files] section with a sprite entry. The palette fields are written before that check, so
 * they are already changed when it fails.
 */
#include "engine/flow/mprojectcharacter.h"

#include "engine/flow/mgamesystem.h"
#include "engine/platform/mfile.h"
#include "engine/platform/mtextfile.h"
#include "engine/support/mlogger.h"
#include "engine/support/mmemory.h"

#include "kv/code/codedocument.h"
#include "kv/code/textcodecs.h"
#include "kv/project/project.h"

#include <QFileInfo>

#include <cstdio>
#include <cstring>

namespace Engine {

namespace {

constexpr const char* c_keymapKeys[12] = {"a", "b", "c", "x", "y", "z", "a2", "b2", "c2", "x2", "y2", "z2"};

} // namespace

QByteArray MProjectCharacter::mainText(const KV::Project& project)
{
    // A main file that is absent or is not a code document gives an empty array, which read()
    // reports as an error.
    const auto* document = dynamic_cast<const KV::CodeDocument*>(project.mainFile());
    if (!document)
        return QByteArray();
    return KV::TextCodecs::stringToData(document->toPlainText(), document->codecId());
}

bool MProjectCharacter::read(const KV::Project& project)
{
    const QByteArray fileName = project.fileName().toLocal8Bit();
    const QByteArray bytes = mainText(project);
    MFile file;
    MTextFile text;
    // An empty text allocates nothing, so copy stays null and takes the same error path as a
    // failed load.
    void* copy = bytes.isEmpty() ? nullptr : MMemory::alloc(std::size_t(bytes.size()));
    if (copy) {
        std::memcpy(copy, bytes.constData(), std::size_t(bytes.size()));
        file.open(copy, std::size_t(bytes.size()), true);
    }
    if (!copy || !text.load(file, 0)) {
        MLogger::log("\n  Error reading character file: %s\n", fileName.constData());
        return false;
    }
    const QFileInfo info(project.fileName());
    // Only the last suffix is dropped: "a.b.def" gives "a.b".
    defFile = info.completeBaseName().toLocal8Bit();
    folder = info.absolutePath().toLocal8Bit();
    return read(text, fileName.constData());
}

bool MProjectCharacter::read(MTextFile& text, const char* fileName)
{
    // Zero is out of range, so an entry left unset gets its default from the loop below.
    palDefaults[0] = palDefaults[1] = palDefaults[2] = palDefaults[3] = 0;
    if (text.selectSectionLocalized("Info"))
        text.parameterVariadicValue("pal.defaults", "%i,%i,%i,%i", &palDefaults[0], &palDefaults[1],
                                    &palDefaults[2], &palDefaults[3]);
    // An entry outside 1 to 12 becomes its own position: 0, 5, 13, 2 turns into 1, 5, 3, 2.
    for (int i = 0; i < 4; ++i) {
        if (palDefaults[i] < 1 || palDefaults[i] > 12)
            palDefaults[i] = i + 1;
    }
    availablePalettes = 0;
    const bool hasKeymap = text.selectSectionLocalized("Palette keymap");
    for (int i = 0; i < 12; ++i) {
        // Values are clamped to 1 to 12, so 15 becomes 12 and sets bit 11. Without the section,
        // button i gets palette i + 1 and the mask stays 0.
        int value = hasKeymap ? text.parameterValueAsInt(c_keymapKeys[i], 1) : i + 1;
        value = value <= 0 ? 1 : (value > 12 ? 12 : value);
        keymap[i] = value;
        if (hasKeymap)
            availablePalettes |= 1u << (value - 1);
    }
    if (!text.selectSectionLocalized("Files")) {
        MGameSystem::error("Missing [Files] section in %s\n", fileName);
        return false;
    }
    if (!text.parameterValue("sprite")) {
        MGameSystem::error("Missing sprite parameter in %s\n", fileName);
        return false;
    }
    // Reached only without a keymap section, since a keymap sets at least one bit. The lookups
    // need [Files] still selected; pal1 and pal3 alone give the mask 5.
    if (!availablePalettes) {
        for (int i = 1; i <= 12; ++i) {
            char key[16];
            std::snprintf(key, sizeof key, "pal%i", i);
            if (text.parameterValue(key))
                availablePalettes |= 1u << (i - 1);
        }
    }
    return true;
}

} // namespace Engine
