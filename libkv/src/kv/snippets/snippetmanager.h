#pragma once

#include "kv/kvglobal.h"

#include <QAbstractListModel>
#include <QStringList>

namespace KV {
class Interface;
}

// The process-wide list of the current engine's code snippets, one XML file each in the
// engine's snippet folder, and their expansion into code.
class KV_EXPORT SnippetManager : public QAbstractListModel
{
    Q_OBJECT
public:
    static SnippetManager* instance();

    // Rescans `folder`, the engine's snippet folder.
    void update(const QString& folder);
    // The file of the snippet at `row`; empty for a row out of range.
    QString filePath(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // The untranslated name at a valid row.
    const QString& operator[](int row) const;

    // The expanded code of the snippet at `row`: null when the row is out of range or its
    // file cannot be read, empty when the user cancels the field dialog.
    QString snippet(const KV::Interface& iface, unsigned row);
    // Expands a snippet text; `name` titles the field dialog.
    QString snippet(const KV::Interface& iface, const QString& xml, const QString& name);
    // The code lines of a code element's text: one blank line dropped at each end, every
    // line trimmed and ended with a line feed.
    static QString codeLines(const QString& text);
    // A translation source of the snippet's visible texts.
    QString genTS(const KV::Interface& iface, const QString& xml, const QString& name);

private:
    SnippetManager() = default;

    QString m_folder;
    QStringList m_names;
};
