/*
 * Lists the file entries that a character, motif or fight file may have, almost all sharing one
 * file record. The table holds pointers to shared static records, so changing a record would
 * affect each group using it.
 */
#include "filesgroup.h"

#include "parser/mdescriptorids.h"
#include "parser/mparaminfo.h"

using namespace MDescriptorIds;

FilesGroup::FilesGroup(MCodeFile::FileType kind)
{
    MParamInfo* file = &MParamInfo::fileParam;
    switch (kind) {
    case MCodeFile::CharFile:
        for (uint key : {Key::Cmd, Key::Cns, Key::St, Key::StN, Key::StCommon, Key::Sprite, Key::Anim, Key::Sound,
                         Key::Ai, Key::PalN})
            params.insert(key, file);
        break;
    case MCodeFile::MotifFile:
        // The font height is a number among file names, so it needs its own record.
        params.insert(Key::FontNHeight, &MParamInfo::intParam);
        for (uint key : {Key::FontN, Key::Snd, Key::Spr, Key::LogoStoryboard, Key::IntroStoryboard, Key::Select,
                         Key::Fight})
            params.insert(key, file);
        break;
    case MCodeFile::FightFile:
        for (uint key : {Key::Sff, Key::CommonSnd, Key::FightFxAir, Key::FightFxSff, Key::FontN, Key::Snd})
            params.insert(key, file);
        params.insert(Key::FontNHeight, &MParamInfo::intParam);
        break;
    // Other kinds get an empty table.
    default:
        break;
    }
}
