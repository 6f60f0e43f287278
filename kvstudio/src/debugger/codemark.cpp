/*
 * Ties a mark's file name, document and line to the list that shows it, and tells the list when
 * the name or line changes.
 */
#include "codemark.h"

#include "debugger/codemarkmanager.h"

#include "kv/code/codedocument.h"

namespace KVS {

CodeMark::CodeMark(CodeMarkManager* manager, const QString& fileName, KV::CodeDocument* document)
    : m_fileName(fileName)
    , m_document(document)
    , m_manager(manager)
{
}

void CodeMark::updateLineNumber(int line)
{
    // Compared before the base call, which stores the new line.
    const bool changed = line != lineNumber();
    KV::CodeMark::updateLineNumber(line);
    if (changed)
        m_manager->changed(this, CodeMarkManager::LineColumn, Qt::DisplayRole);
}

// A mark in the list is deleted during this call, so nothing may touch it afterwards.
void CodeMark::removedFromEditor()
{
    m_manager->removed(this);
}

void CodeMark::setFileName(const QString& fileName)
{
    if (fileName == m_fileName)
        return;
    if (m_document)
        m_document->removeMark(this);
    m_document = nullptr;
    m_fileName = fileName;
    m_manager->changed(this, CodeMarkManager::FileColumn, Qt::DisplayRole);
}

void CodeMark::setLineNumber(int line)
{
    if (line == lineNumber())
        return;
    if (m_document) {
        m_document->removeMark(this);
        m_document->addMark(this, line);
    }
    // Needed for an unbound mark, and for one whose document has no such line.
    updateLineNumber(line);
}

} // namespace KVS
