#include "filesgroup.h"

#include "parser/mparaminfo.h"

FilesGroup::FilesGroup(MCodeFile::FileType kind)
{
    MParamInfo* file = &MParamInfo::fileParam;
    switch (kind) {
    case MCodeFile::CharFile:
        // cmd, cns, st, st*, stcommon, sprite, anim, sound, ai, pal*
        for (uint key : {67u, 68u, 69u, 70u, 71u, 72u, 44u, 73u, 74u, 75u})
            params.insert(key, file);
        break;
    case MCodeFile::MotifFile:
        params.insert(84, &MParamInfo::intParam); // font*.height
        // font*, snd, spr, logo.storyboard, intro.storyboard, select, fight
        for (uint key : {83u, 77u, 76u, 78u, 79u, 81u, 82u})
            params.insert(key, file);
        break;
    case MCodeFile::FightFile:
        // sff, common.snd, fightfx.air, fightfx.sff, font*, snd
        for (uint key : {85u, 86u, 88u, 87u, 83u, 77u})
            params.insert(key, file);
        params.insert(84, &MParamInfo::intParam); // font*.height
        break;
    default:
        break;
    }
}
