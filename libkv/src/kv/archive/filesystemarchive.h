#pragma once

#include "kv/archive/archive.h"

#include <functional>

namespace KV {

// The plain file system, one instance for the whole process. Writing over an existing file
// is a safe save: the new content goes to a temporary file beside the target (the target's
// name followed by six random letters or digits), and closeFile() renames it over the target
// in one step, so the old file stays whole until the new one is complete.
class KV_EXPORT FileSystemArchive : public Archive
{
public:
    // Asked when a file operation keeps failing; true tries again.
    using Question = std::function<bool(const QString& title, const QString& text)>;

    // Created on first use and never destroyed; releasing it is harmless.
    static FileSystemArchive* instance();

    // Replaces how the user is asked (Interface::askUser by default; a null question
    // restores it) and returns the previous way. For tests and for callers without a GUI.
    static Question setQuestion(Question question);
    // Asks the user through the current question.
    static bool ask(const QString& title, const QString& text);
    // Writes a whole file through the safe save: false, and the old file kept, when it does
    // not open, `write` fails or the commit fails; then `reason`, when given, says why.
    static bool writeWhole(const QString& file, const std::function<bool(QIODevice*)>& write,
                           QString* reason = nullptr);

    QString name() const override;
    QString path() const override;
    QString absoluteFilePath(const QString& file) const override;
    QString absoluteFileName(const QString& file) const override;
    // Symbolic links and the . and .. entries are always left out.
    QStringList entries(const QString& dir, QStringList nameFilters, QDir::Filters filters,
                        QDir::SortFlags sort) const override;
    using Archive::entries;
    // Writing creates the missing folder chain; reading a missing file gives null.
    QIODevice* openFile(const QString& file, QIODevice::OpenMode mode) override;
    bool closeFile(QIODevice* device) override;
    void discardFile(QIODevice* device) override;
    bool removeFile(const QString& file) override;
    bool renameFile(const QString& from, const QString& to) override;
    void flush() override;
    bool isReadOnly() const override;
    bool isWritable(const QString& file) const override;
    bool fileExists(const QString& file) const override;
    bool directoryExists(const QString& dir) const override;

protected:
    void free() override;

private:
    FileSystemArchive();
};

} // namespace KV
