/*
 * Feeds the shared identifier logic with the dialog's start values, a step of 1 or 10 and a test
 * against the archive.
 */
#include "addedsoundidentifiers.h"

#include "kv/media/sounds.h"

AddedSoundIdentifiers::AddedSoundIdentifiers(const KV::Sounds& archive, const AddSomInfo& info,
                                             GroupQuestion askGroup, ConflictQuestion askConflict)
    : AddedIdentifiers(
          [&archive](int group, int number) {
              // The archive is held by reference and must outlive this object.
              return archive.find(0, QVariant::fromValue(KV::SubItem{group, number})) >= 0;
          },
          info.group, info.index, info.oneInc ? 1 : 10, std::move(askGroup), std::move(askConflict))
{
}
