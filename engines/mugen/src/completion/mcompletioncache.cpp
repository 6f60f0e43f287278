/*
 * Keeps one model and one set of lists for the whole process, along with the document, version and
 * file type they were made for; fits() compares these with a new request, while clear(), store()
 * and publish() renew them.
 */
#include "completion/mcompletioncache.h"

#include <QCompleter>
#include <QStringListModel>

#include <algorithm>

MCompletionCache::MCompletionCache() = default;

MCompletionCache::~MCompletionCache() = default;

MCompletionCache& MCompletionCache::shared()
{
    static MCompletionCache cache;
    return cache;
}

bool MCompletionCache::fits(int mode, int previous, const KV::CodeDocument* document, quint32 version,
                            int fileType) const
{
    // The cache stores no mode of its own; `previous` describes the list only in combination with
    // the same document.
    return mode == previous && document == m_document && version == m_version && fileType == m_fileType;
}

void MCompletionCache::store(const KV::CodeDocument* document, quint32 version, int fileType)
{
    m_document = document;
    m_version = version;
    m_fileType = fileType;
}

void MCompletionCache::clear()
{
    values.clear();
    list.clear();
}

void MCompletionCache::publish(QStringList display, QCompleter* completer)
{
    // The editor's completer treats its model as sorted without regard to case.
    std::sort(display.begin(), display.end(),
              [](const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; });
    if (!m_model)
        m_model.reset(new QStringListModel);
    m_model->setStringList(display);
    // The model has no parent, so the completer does not delete it.
    if (completer)
        completer->setModel(m_model.get());
}
