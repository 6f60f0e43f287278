#pragma once

#include "zipbridgeglobal.h"

#include <QStringList>

struct ZipJournalRecord;

// The recovery at start: finishes rebuilds that were complete when the process died, removes
// partial ones, and offers to rebuild every archive whose changes survived. Changes are never
// dropped unasked: No, a failed rebuild or a failed restore keeps them (and names them) for
// the next start.
class ZipRecovery
{
public:
    static void run();

private:
    // True when the record is done with (a completed rebuild was put in place).
    static bool finishRebuild(const QString& zip, ZipJournalRecord& record);
    static void removeStrayFiles();
};
