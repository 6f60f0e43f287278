#pragma once

#include "mugenglobal.h"

#include "kv/media/subitem.h"

#include <QString>

#include <functional>
#include <optional>

// Hands out the identifiers of items added from files, one file after the other: a fixed
// group and a running number, or both read from the file name ("walk_12_7.png" is 12, 7);
// a number an archive item already has is a conflict the user answers. Only the archive's
// items conflict, not identifiers handed out before.
class AddedIdentifiers
{
public:
    enum Answer { Yes, YesToAll, No, NoToAll, Discard };
    // Whether the archive has an item with that group and number.
    using Taken = std::function<bool(int group, int number)>;
    // The group of a file whose name holds none; nothing when the question was cancelled.
    using GroupQuestion = std::function<std::optional<int>(const QString& fileName)>;
    // What to do about `number` of `group` being taken.
    using ConflictQuestion = std::function<Answer(int group, int number)>;

    // A group of -1 reads group and number from the file names.
    AddedIdentifiers(Taken taken, int group, int firstNumber, int step, GroupQuestion askGroup,
                     ConflictQuestion askConflict);

    // The identifier of the item from the file at `path`; nothing when the user discarded
    // it or cancelled its group question, which leaves the running number as it was.
    std::optional<KV::SubItem> next(const QString& path);

    // The first "<digits><',' '_' or '-'><digits>" of a file name, without its folder;
    // false when there is none or a number does not fit.
    static bool detect(const QString& fileName, KV::SubItem& id);

private:
    // The group of the file; nothing when it was discarded.
    std::optional<int> group(const QString& fileName);
    // Moves the running number past the taken ones, or not, as answered; false for Discard.
    bool resolveConflict(int group);
    // The running number plus the step.
    void advance();

    Taken m_taken;
    const bool m_detect;
    const int m_group;
    const int m_step;
    int m_number;
    GroupQuestion m_askGroup;
    ConflictQuestion m_askConflict;
    std::optional<Answer> m_remembered;
};
