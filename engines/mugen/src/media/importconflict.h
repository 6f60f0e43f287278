#pragma once

#include "kv/core/interface.h"

#include <QString>

// The answer to the conflicts of one import (an imported item whose group and index exist
// already), kept for the whole import and shared by its palettes, sprites and sounds. Modes:
// 0 ask per conflict (as 1 when there is no application interface), 1 replace, 2 insert as
// well, 3 skip; any other value replaces.
class ImportConflict
{
public:
    enum Choice { Replace, Insert, Skip };

    explicit ImportConflict(int mode);
    // What to do with the existing item that `what` names ("sprite group '1' number '2'").
    // Asks with the application's texts 5 and 6 until the answer is Yes to All or No to All.
    Choice resolve(const QString& what);

private:
    bool m_ask;
    KV::Interface::Button m_answer;
};
