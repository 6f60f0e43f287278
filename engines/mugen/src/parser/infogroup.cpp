#include "infogroup.h"

#include "parser/mparaminfo.h"

InfoGroup::InfoGroup(MCodeFile::FileType kind)
{
    params.insert(59, &MParamInfo::strParam);      // name
    params.insert(61, &MParamInfo::strParam);      // author
    params.insert(62, &MParamInfo::dateParam);     // versiondate
    params.insert(63, &MParamInfo::versionParam);  // mugenversion
    params.insert(65, &MParamInfo::lcParam);       // localcoord
    if (kind != MCodeFile::MotifFile)
        params.insert(60, &MParamInfo::strParam);  // displayname
    if (kind != MCodeFile::CharFile)
        params.insert(64, &MParamInfo::palDefParam); // pal.defaults
}
