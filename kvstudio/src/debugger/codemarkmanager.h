#pragma once

#include <QAbstractListModel>
#include <QList>

#include <memory>
#include <vector>

namespace KV {
class CodeDocument;
class ProjectFile;
} // namespace KV

namespace KVS {

class CodeMark;

// The list of a parent project's code marks, which it owns: it binds them to code documents
// as files open, are saved and close.
class CodeMarkManager : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Column { NumberColumn = 0, FunctionColumn, FileColumn, LineColumn, AddressColumn, ConditionColumn,
                  IgnoreColumn, ColumnCount };

    using QAbstractListModel::QAbstractListModel;
    ~CodeMarkManager() override;

    virtual CodeMark* add(KV::CodeDocument* document, int line) = 0;
    virtual CodeMark* add(const QString& fileName, int line) = 0;
    // Appends the mark in one inserted row and attaches a bound one to its document.
    CodeMark* add(CodeMark* mark, int line);
    // Removes and deletes the mark of an existing row, detached from its document first.
    void remove(unsigned row);
    // Refreshes the mark's cell.
    void changed(CodeMark* mark, int column, int role);
    // The mark's line was deleted (the document has dropped it already).
    void removed(CodeMark* mark);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    CodeMark* markAt(int row) const;
    int rowOf(const CodeMark* mark) const;

public slots:
    void fileModified(KV::ProjectFile* file);
    void fileClosed(KV::ProjectFile* file);

protected:
    // Called before a mark leaves the list and is deleted.
    virtual void aboutToRemove(CodeMark* mark);

private:
    void take(int row, bool detach);

    std::vector<std::unique_ptr<CodeMark>> m_marks;
};

} // namespace KVS
