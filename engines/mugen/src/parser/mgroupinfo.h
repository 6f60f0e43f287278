#pragma once

#include "parser/mversionedinfo.h"

#include <QMap>

struct MParamInfo;

// One block of a file kind: its parameters by id. The records are shared between the
// blocks that list them (each counts its holders).
struct MGroupInfo : MVersionedInfo
{
    QMap<uint, MParamInfo*> params;
};
