/*
 * Owns the code marks of a project and keeps the model's rows, the marks and the open documents in
 * agreement. Marks come in through add and leave through take, each inside a begin and end pair
 * for the views. Between those, fileModified attaches marks to a document with their file name and
 * fileClosed lets go of it.
 */
#include "codemarkmanager.h"

#include "debugger/codemark.h"

#include "kv/code/codedocument.h"

namespace KVS {

// The list goes with its parent project, whose documents go with it: nothing to detach.
CodeMarkManager::~CodeMarkManager() = default;

CodeMark* CodeMarkManager::add(CodeMark* mark, int line)
{
    const int row = int(m_marks.size());
    beginInsertRows(QModelIndex(), row, row);
    // The list owns the mark from here. The fallback below names the base class to get past
    // CodeMark::updateLineNumber, which would emit dataChanged in the middle of the insertion.
    m_marks.emplace_back(mark);
    // A line the document does not have is kept, not drawn.
    if (!mark->document() || !mark->document()->addMark(mark, line))
        mark->KV::CodeMark::updateLineNumber(line);
    endInsertRows();
    return mark;
}

void CodeMarkManager::remove(unsigned row)
{
    if (row < m_marks.size())
        take(int(row), true);
}

void CodeMarkManager::removed(CodeMark* mark)
{
    const int row = rowOf(mark);
    if (row >= 0)
        take(row, false);
}

// Both ways of removal end here; detach is false when the document has dropped the mark itself.
// aboutToRemove runs first, while the mark is still whole and in its row.
void CodeMarkManager::take(int row, bool detach)
{
    CodeMark* mark = m_marks[std::size_t(row)].get();
    aboutToRemove(mark);
    beginRemoveRows(QModelIndex(), row, row);
    std::unique_ptr<CodeMark> taken = std::move(m_marks[std::size_t(row)]);
    m_marks.erase(m_marks.begin() + row);
    if (detach && taken->document())
        taken->document()->removeMark(taken.get());
    taken.reset();
    endRemoveRows();
}

void CodeMarkManager::aboutToRemove(CodeMark*) {}

void CodeMarkManager::changed(CodeMark* mark, int column, int role)
{
    const int row = rowOf(mark);
    if (row < 0)
        return;
    const QModelIndex cell = index(row, column);
    emit dataChanged(cell, cell, {role});
}

int CodeMarkManager::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_marks.size());
}

CodeMark* CodeMarkManager::markAt(int row) const
{
    return row >= 0 && row < int(m_marks.size()) ? m_marks[std::size_t(row)].get() : nullptr;
}

int CodeMarkManager::rowOf(const CodeMark* mark) const
{
    for (std::size_t row = 0; row < m_marks.size(); ++row) {
        if (m_marks[row].get() == mark)
            return int(row);
    }
    return -1;
}

void CodeMarkManager::fileModified(KV::ProjectFile* file)
{
    auto* document = dynamic_cast<KV::CodeDocument*>(file);
    if (!document)
        return;
    for (const std::unique_ptr<CodeMark>& mark : m_marks) {
        if (!mark->document() && mark->fileName() == document->fileName()) {
            mark->bind(document);
            document->addMark(mark.get(), mark->lineNumber());
        } else if (mark->document() == document) {
            // Saved under another name, perhaps.
            mark->setFileName(document->fileName());
            // setFileName unbinds only when the name differs, so a mark without a document here
            // was renamed and is attached again at its old line.
            if (!mark->document()) {
                mark->bind(document);
                document->addMark(mark.get(), mark->lineNumber());
            }
        }
    }
}

void CodeMarkManager::fileClosed(KV::ProjectFile* file)
{
    // Only the pointer is dropped. File name and line stay, so fileModified can bind the mark when
    // the file opens again.
    for (const std::unique_ptr<CodeMark>& mark : m_marks) {
        if (mark->document() && static_cast<KV::ProjectFile*>(mark->document()) == file)
            mark->bind(nullptr);
    }
}

} // namespace KVS
