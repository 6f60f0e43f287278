/*
 * Fills the group's parameter map with pointers to ready-made records of MParamInfo, some of them
 * only for certain file kinds.
 */
#include "infogroup.h"

#include "parser/mdescriptorids.h"
#include "parser/mparaminfo.h"

using namespace MDescriptorIds;

InfoGroup::InfoGroup(MCodeFile::FileType kind)
{
    // Name and author point at one record, so a change through either entry shows in both.
    params.insert(Key::Name, &MParamInfo::strParam);
    params.insert(Key::Author, &MParamInfo::strParam);
    params.insert(Key::VersionDate, &MParamInfo::dateParam);
    params.insert(Key::MugenVersion, &MParamInfo::versionParam);
    params.insert(Key::LocalCoord, &MParamInfo::lcParam);
    if (kind != MCodeFile::MotifFile)
        params.insert(Key::DisplayName, &MParamInfo::strParam);
    if (kind != MCodeFile::CharFile)
        params.insert(Key::PalDefaults, &MParamInfo::palDefParam);
}
