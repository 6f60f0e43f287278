#pragma once

#include "kv/kvglobal.h"

#include <QString>

namespace KV {

// A table of user-interface texts by numeric id. Actions, controls and menus keep the
// table and the id so that their texts can be set again after a language change.
class KV_EXPORT Translator
{
public:
    virtual ~Translator();

    virtual QString trText(unsigned id) const = 0;
    virtual QString trToolTip(unsigned id) const = 0;
    // Tables without what's-this texts keep this empty default.
    virtual QString trWhatIsThis(unsigned id) const;
};

} // namespace KV
