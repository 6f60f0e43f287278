/*
 * Fills the completion cache with the entries for one kind of request: ids go to `values`, plain
 * strings such as command names and files to `list`. Candidates come from the descriptor's tables,
 * filtered by version and file kind, from words written out here, and from the document itself.
 * Most methods append without clearing, so the cache has to be emptied before a new list is built.
 * Turning ids into text and sorting are not done here.
 */
#include "completion/mcompletionlists.h"

#include "completion/mcompletioncache.h"
#include "nodes/mcommand.h"
#include "nodes/mcommands.h"
#include "nodes/mgroup.h"
#include "parser/mcodefile.h"
#include "parser/mdescriptorids.h"
#include "parser/mgroupinfo.h"
#include "parser/mparaminfo.h"

#include "kv/code/codedocument.h"
#include "kv/code/codenodefile.h"

#include <QDir>
#include <QSet>

namespace {

using namespace MDescriptorIds;

// Blocks of a class that a header names itself: the class base and its definition block.
bool isHeaderBlock(quint32 id)
{
    // An id without class bits is a header by itself. Within a class, numbers other than the base
    // and the definition blocks are left out of the header list.
    if (!(id & ClassMask))
        return true;
    const quint32 number = numberOf(id);
    return number == 0 || number == numberOf(Block::StateDef) || number == numberOf(Block::BGCtrlDef)
           || number == numberOf(Block::BGDef);
}

bool usesStateContext(int fileType)
{
    return fileType == MCodeFile::CharFile || fileType == MCodeFile::CommandFile || fileType == MCodeFile::StateFile;
}

// Every trigger of `triggers` in key order valid at `version` in one of `contexts`, unless
// the list holds it already.
void appendTriggers(QList<unsigned int>& list, const QMap<unsigned int, MTrigger*>& triggers, unsigned int version,
                    unsigned int contexts)
{
    // A snapshot taken before the loop is enough, since map keys are unique and the loop cannot
    // add the same id twice.
    const QSet<unsigned int> held(list.cbegin(), list.cend());
    for (auto it = triggers.cbegin(); it != triggers.cend(); ++it) {
        if (it.value()->minver <= version && (it.value()->contexts & contexts) && !held.contains(it.key()))
            list.append(it.key());
    }
}

} // namespace

MCompletionLists::MCompletionLists(const MCodeFile& descriptor, MCompletionCache& cache, quint32 version, int fileType)
    : m_descriptor(descriptor), m_cache(cache), m_version(version), m_fileType(fileType)
{
}

void MCompletionLists::appendUnique(quint32 id)
{
    // A word that the descriptor does not know yields InvalidKey and is dropped, so the word lists
    // below may name entries that a given descriptor lacks.
    if (id != InvalidKey && !m_cache.values.contains(id))
        m_cache.values.append(id);
}

void MCompletionLists::appendWords(std::initializer_list<const char*> words)
{
    for (const char* word : words)
        appendUnique(m_descriptor.keyIntFromKeyword(QLatin1String(word)));
}

void MCompletionLists::headers()
{
    // The blocks the parser reads in a file of this kind, each from the tables of its role: a
    // character file also holds the blocks of the state and command files it may be. Each
    // role adds its fixed headers, the file's own kind first.
    QList<int> roles{m_fileType};
    for (int kind = 0; kind < MCodeFile::FileTypeCount; ++kind) {
        for (quint32 id : m_descriptor.blockIds(kind)) {
            // roleKind() names a single kind for an id in this file, so a block found in the
            // tables of several kinds is taken only from the one that the parser would use.
            if (MCodeFile::roleKind(m_fileType, id) != kind)
                continue;
            // The role is noted before the version test, so a kind whose blocks are all too new
            // still adds its fixed headers.
            if (!roles.contains(kind))
                roles.append(kind);
            const MGroupInfo* info = m_descriptor.blockInfo(kind, id);
            if (info && info->minver <= m_version && isHeaderBlock(id))
                m_cache.values.append(id);
        }
    }
    // Runs after the table entries, and appendUnique() skips what those already supplied.
    for (int role : qAsConst(roles))
        fixedHeaders(role);
}

void MCompletionLists::fixedHeaders(int fileType)
{
    switch (fileType) {
    case MCodeFile::CharFile:
        appendWords({"Info", "Files"});
        break;
    case MCodeFile::StageFile:
        appendWords({"Info", "StageInfo", "BGCtrlDef", "BGCtrl", "BGDef", "BG"});
        break;
    case MCodeFile::StoryboardFile:
        // Versions compare as plain numbers with the engine in the top byte, so this admits every
        // engine whose top byte is 2 or more, whatever its lower bytes hold.
        if (m_version >= 0x02000000)
            appendWords({"Info"});
        appendWords({"SceneDef"});
        break;
    case MCodeFile::MotifFile:
        appendWords({"Info", "Files", "BGDef", "BG"});
        break;
    case MCodeFile::FontFile:
        appendWords({"Def"});
        break;
    case MCodeFile::FightFile:
        appendWords({"Files"});
        break;
    case MCodeFile::CommandFile:
        appendWords({"Command", "State"});
        break;
    case MCodeFile::StateFile:
        appendWords({"State"});
        break;
    default:
        break;
    }
}

void MCompletionLists::types(const MGroup& block)
{
    // A block without a table, or whose type is not a keyword, still gets the words of its class
    // below.
    const MGroupInfo* info = block.info();
    const MParamInfo* type = info ? info->params.value(Key::Type) : nullptr;
    if (type && type->type == ValueType::Keyword)
        m_cache.values.append(QList<unsigned int>(type->list.cbegin(), type->list.cend()));
    switch (classOf(block.key())) {
    case Class::State:
        appendWords({"Null", "VelSet", "VelAdd", "PosSet", "PosAdd", "AfterImage", "AfterImageTime", "AllPalFX"});
        // Both ends of the range belong to it. Controllers already supplied by the table or the
        // words above are not repeated.
        for (quint32 id = Block::FirstStateController; id <= Block::LastStateController; ++id)
            appendUnique(id);
        break;
    case Class::BG:
        appendWords({"Normal", "Anim", "Parallax", "Dummy"});
        break;
    case Class::BGCtrl:
        appendWords({"Null", "Visible", "Enable", "PosSet", "PosAdd", "VelSet", "VelAdd", "Anim", "SinX", "SinY"});
        break;
    case Class::Font:
        appendWords({"TrueType", "Bitmap"});
        break;
    default:
        break;
    }
}

// False means that the document has no command list at all; a list without commands still gives
// true and adds nothing. Several commands may share a name, which is then offered once.
bool MCompletionLists::commands(const KV::CodeDocument& document)
{
    const auto* list = dynamic_cast<const MCommands*>(document.nodeFile(KV::CodeNode::Group, MCommands::NodeIndex));
    if (!list)
        return false;
    for (const MCommand* command : list->commands()) {
        const QString name = command->name();
        if (!m_cache.list.contains(name))
            m_cache.list.append(name);
    }
    return true;
}

void MCompletionLists::triggers()
{
    const bool state = usesStateContext(m_fileType);
    if (state)
        appendWords({"Root", "Parent", "Partner", "Enemy", "EnemyNear", "Helper", "Target"});
    appendWords({"PlayerId"});
    if (m_version >> 24 == MCodeFile::Velmora)
        appendWords({"BG"});
    // Bit 1 of a trigger's `contexts` admits it to character, command and state files, bit 2 to
    // the other kinds. The words above went in first, so a trigger with the same id is not added
    // again.
    appendTriggers(m_cache.values, m_descriptor.triggers(), m_version, state ? 1 : 2);
}

// Unlike triggers(), adds no redirection words of its own; the caller chooses the context bits.
void MCompletionLists::redirected(quint32 contexts)
{
    appendTriggers(m_cache.values, m_descriptor.triggers(), m_version, contexts);
}

void MCompletionLists::constants(quint32 trigger)
{
    const QVector<quint32> words = m_descriptor.constants(trigger);
    m_cache.values.append(QList<unsigned int>(words.cbegin(), words.cend()));
}

void MCompletionLists::params(const MGroup& block)
{
    const MGroupInfo* info = block.info();
    if (!info)
        return;
    for (auto it = info->params.cbegin(); it != info->params.cend(); ++it) {
        // A parameter that already has a value in the block is not offered again, nor is one newer
        // than the document's version.
        if (it.value()->minver <= m_version && !block.valueFromKeyInt(it.key()))
            m_cache.values.append(it.key());
    }
}

void MCompletionLists::values(const MParamInfo& param, const QString& folder)
{
    switch (param.type) {
    case ValueType::File:
        // QDir takes an empty path for the working directory of the process, so without this test
        // unrelated files would be listed.
        if (!folder.isEmpty())
            m_cache.list = QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot,
                                                  QDir::DirsFirst | QDir::Name);
        break;
    case ValueType::Keyword:
    case ValueType::ExpKeyword:
    case ValueType::Exp2Keyword:
        m_cache.values.append(QList<unsigned int>(param.list.cbegin(), param.list.cend()));
        break;
    case ValueType::Version:
        // Assigned rather than appended, like the file list above, so whatever `list` held before
        // is replaced.
        m_cache.list = QStringList{QStringLiteral("1.0"), QStringLiteral("1.1"), QStringLiteral("vel0.1.0")};
        break;
    default:
        break;
    }
}
