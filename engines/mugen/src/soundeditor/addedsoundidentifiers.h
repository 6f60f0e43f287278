#pragma once

#include "mugenglobal.h"

#include "soundeditor/addsom.h"

#include "kv/media/subitem.h"

#include <QString>

#include <functional>
#include <optional>

namespace KV {
class Sounds;
} // namespace KV

// Hands out the identifiers of sounds added from files, one file after the other: the
// dialog's group and running number, or both read from the file name ("walk_12_7.wav" is
// 12, 7); a number an archive sound already has is a conflict the user answers. Only the
// archive's sounds conflict, not identifiers handed out before.
class AddedSoundIdentifiers
{
public:
    enum Answer { Yes, YesToAll, No, NoToAll, Discard };
    // The group of a file whose name holds none; nothing when the question was cancelled.
    using GroupQuestion = std::function<std::optional<int>(const QString& fileName)>;
    // What to do about `number` of `group` being taken.
    using ConflictQuestion = std::function<Answer(int group, int number)>;

    AddedSoundIdentifiers(const KV::Sounds& archive, const AddSomInfo& info, GroupQuestion askGroup,
                          ConflictQuestion askConflict);

    // The identifier of the sound from the file at `path`; nothing when the user discarded
    // it, which leaves the running number as it was.
    std::optional<KV::SubItem> next(const QString& path);

    // The first "<digits><',' '_' or '-'><digits>" of a file name, without its folder;
    // false when there is none or a number does not fit.
    static bool detect(const QString& fileName, KV::SubItem& id);

private:
    // The group of the file; nothing when it was discarded.
    std::optional<int> group(const QString& fileName);
    // Moves the running number past the taken ones, or not, as answered; false for Discard.
    bool resolveConflict(int group);
    bool taken(int group, int number) const;
    // The running number plus the step.
    void advance();

    const KV::Sounds& m_archive;
    const bool m_detect;
    const int m_group;
    const int m_step;
    int m_number;
    GroupQuestion m_askGroup;
    ConflictQuestion m_askConflict;
    std::optional<Answer> m_remembered;
};
