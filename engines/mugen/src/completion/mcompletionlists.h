#pragma once

#include <QString>

#include <initializer_list>

class MCodeFile;
class MCompletionCache;
class MGroup;
struct MParamInfo;

namespace KV {
class CodeDocument;
}

// Fills the shared completion cache with the names of one completion mode, from the
// descriptor's tables filtered by the document's engine version and file kind.
class MCompletionLists
{
public:
    MCompletionLists(const MCodeFile& descriptor, MCompletionCache& cache, quint32 version, int fileType);

    // Block header names of the file kind and the kinds whose blocks it holds.
    void headers();
    // Type names of the block's class.
    void types(const MGroup& block);
    // The document's command names; false when it has no command list.
    bool commands(const KV::CodeDocument& document);
    // Redirection keywords and the triggers of the file kind's context.
    void triggers();
    // Triggers valid after a redirection of the context bits.
    void redirected(quint32 contexts);
    void constants(quint32 trigger);
    // The block's parameters it has no line for.
    void params(const MGroup& block);
    // The values of a parameter; `folder` is the folder a file name is completed in.
    void values(const MParamInfo& param, const QString& folder);

private:
    // The headers a file of the kind always offers.
    void fixedHeaders(int fileType);
    // Appends the keyword of each word unless the list holds it.
    void appendWords(std::initializer_list<const char*> words);
    void appendUnique(quint32 id);

    const MCodeFile& m_descriptor;
    MCompletionCache& m_cache;
    quint32 m_version;
    int m_fileType;
};
