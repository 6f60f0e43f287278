/*
 * Stands in for a real editor: it notes the position and pattern it is asked for, and hands
 * searches and replacements on to the current file if there is one.
 */
#include "testeditor.h"

#include "shell/translation.h"

#include "kv/core/interface.h"
#include "kv/core/regexp.h"

TestEditor::TestEditor(const char* name, int fileType)
    : m_name(name), m_fileType(fileType),
      m_action(m_interface->editorAction(QString::fromLatin1(name), Translation::Unit::instance(), 23))
{
}

void TestEditor::navigateTo(unsigned line, unsigned column)
{
    lastLine = int(line);
    lastColumn = int(column);
}

QList<KV::ProjectFile::SearchResult> TestEditor::find(const KV::RegExp& pattern, unsigned flags)
{
    lastPattern = pattern.pattern();
    return m_currentFile ? m_currentFile->search(pattern, flags) : QList<KV::ProjectFile::SearchResult>();
}

void TestEditor::replace(const QList<KV::ProjectFile::SearchResult>& results, const QString& text)
{
    if (m_currentFile)
        m_currentFile->replace(results, text);
}
