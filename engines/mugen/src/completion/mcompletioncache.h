#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class QCompleter;
class QStringListModel;
struct MGroupInfo;

namespace KV {
class CodeDocument;
}

// The completion list of the last request, shared by every engine document and every
// editor of the process: either keyword ids or plain strings, with what the list was made
// for. GUI thread only.
class MCompletionCache
{
public:
    static MCompletionCache& shared();

    // Whether the list fits a request of `mode` (the document's previous mode `previous`)
    // in `document` of engine version `version` and file kind `fileType`.
    bool fits(int mode, int previous, const KV::CodeDocument* document, quint32 version, int fileType) const;
    void store(const KV::CodeDocument* document, quint32 version, int fileType);
    // Empties both lists for a rebuild.
    void clear();
    // Puts the sorted display list into the shared model and hands the model to `completer`.
    void publish(QStringList display, QCompleter* completer);

    QList<unsigned int> values;
    QStringList list;
    const MGroupInfo* groupInfo = nullptr;
    QString lastPath;

private:
    MCompletionCache();
    ~MCompletionCache();

    const KV::CodeDocument* m_document = nullptr;
    int m_fileType = -1;
    quint32 m_version = 0x05000000;
    std::unique_ptr<QStringListModel> m_model;
};
