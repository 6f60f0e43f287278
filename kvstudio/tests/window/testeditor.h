#pragma once

#include "kv/editor/fileeditor.h"
#include "kv/project/projectfile.h"

#include <QString>

class QAction;

// A file editor of one file type that records what the window asks of it. Made on the
// heap after a project of the engine is open; the engine's panes release (delete) it.
class TestEditor : public KV::FileEditor
{
    Q_OBJECT

public:
    TestEditor(const char* name, int fileType);

    QAction* action() const override { return m_action; }
    const char* name() const override { return m_name; }
    unsigned areas() const override { return m_areas; }
    void release() override { delete this; }
    void retranslate() override {}
    int canEditFileType() const override { return m_fileType; }
    bool canSwitchOut() const override { return switchOut; }
    void navigateTo(unsigned line, unsigned column) override;
    QList<KV::ProjectFile::SearchResult> find(const KV::RegExp& pattern, unsigned flags) override;
    void replace(const QList<KV::ProjectFile::SearchResult>& results, const QString& text) override;
    void cut() override { ++cuts; }
    void copy() override { ++copies; }
    void paste() override { ++pastes; }

    void activate() override
    {
        ++activations;
        FileEditor::activate();
    }

    bool switchOut = true;
    int activations = 0;
    QString lastPattern;
    unsigned m_areas = 0;
    int lastLine = -1;
    int lastColumn = -1;
    int cuts = 0;
    int copies = 0;
    int pastes = 0;

private:
    const char* m_name;
    int m_fileType;
    QAction* m_action;
};
