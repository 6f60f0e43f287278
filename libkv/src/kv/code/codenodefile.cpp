/*
 * Shows a document as a further project file by handing content calls on to it, so undo steps,
 * options and loads act on the one shared text whichever view they came through. Saving and
 * capabilities also depend on how many holders the document has. A subclass decides how nodes are
 * listed, through insertChild() and removeChild(), and populateChilds() fills it from the node
 * chain.
 */
#include "codenodefile.h"

#include "kv/code/codedocument.h"
#include "kv/code/groupcode.h"

namespace KV {

CodeNodeFile::CodeNodeFile(CodeDocument* document) : m_document(document) {}

CodeNodeFile::~CodeNodeFile()
{
    // The document is still used here, so it must not be destroyed before this view.
    m_document->unregisterNodeFile(this);
}

Archive* CodeNodeFile::archive() const
{
    return m_document->archive();
}

Project* CodeNodeFile::project() const
{
    // A project set on the view itself wins; the document's is the fallback.
    Project* own = ProjectFile::project();
    return own ? own : m_document->project();
}

ProjectFile* CodeNodeFile::contentFile() const
{
    return m_document;
}

QAbstractItemModel* CodeNodeFile::model()
{
    return m_document->model();
}

unsigned CodeNodeFile::capabilities() const
{
    unsigned caps = m_document->capabilities() & ~unsigned(TextDocument);
    if (m_document->refCount() > 1)
        caps |= SharedContent;
    return caps;
}

bool CodeNodeFile::canSave() const
{
    // With 2 or more references the answer is no without asking the document; with 1 the document
    // decides. toFile() does not check this.
    return m_document->refCount() > 1 ? false : m_document->canSave();
}

bool CodeNodeFile::isModified() const
{
    return m_document->isModified();
}

bool CodeNodeFile::isEmpty() const
{
    return m_document->isEmpty();
}

void CodeNodeFile::reset()
{
    m_document->reset();
}

bool CodeNodeFile::toFile(Archive& archive, const QString& name, unsigned flags, JobStats* job)
{
    return m_document->toFile(archive, name, flags, job);
}

bool CodeNodeFile::fromFile(Archive& archive, const QString& name, unsigned flags, JobStats* job)
{
    return m_document->fromFile(archive, name, flags, job);
}

QString CodeNodeFile::fileName() const
{
    return m_document->fileName();
}

void CodeNodeFile::beginChange()
{
    m_document->beginChange();
}

void CodeNodeFile::endChange()
{
    m_document->endChange();
}

void CodeNodeFile::undo()
{
    m_document->undo();
}

void CodeNodeFile::redo()
{
    m_document->redo();
}

QList<ProjectFile::SearchResult> CodeNodeFile::search(const RegExp& pattern, unsigned flags) const
{
    return m_document->search(pattern, flags);
}

void CodeNodeFile::replace(const QList<SearchResult>& results, const QString& with)
{
    m_document->replace(results, with);
}

QVariant CodeNodeFile::option(const QString& key) const
{
    return m_document->option(key);
}

QVariant CodeNodeFile::option(const QString& key, QVariant fallback) const
{
    return m_document->option(key, fallback);
}

void CodeNodeFile::setOption(const QString& key, const QVariant& value, bool toProject, bool global)
{
    m_document->setOption(key, value, toProject, global);
}

Messages* CodeNodeFile::fileMessages() const
{
    // Callers must expect null, as the view has no messages of its own.
    return nullptr;
}

void CodeNodeFile::childChanged(CodeNode*) {}

void CodeNodeFile::populateChilds(CodeNode::Type type, uint index)
{
    uint position = 0;
    // Starts behind the root, which is the head of the chain. Nothing is cleared first, so a
    // second call would hand over the same nodes again.
    for (CodeNode* n = m_document->root().next(); n; n = n->next()) {
        if (n->type() != type)
            continue;
        // The index selects a group's subtype and is ignored for other types. Testing the type
        // first is what makes the cast valid.
        if (type == CodeNode::Group && static_cast<GroupCode*>(n)->subType() != index)
            continue;
        // Positions count matches, not lines: in the order group, animation, group, animation, the
        // two animations get 0 and 1.
        insertChild(n, position++);
    }
}

} // namespace KV
