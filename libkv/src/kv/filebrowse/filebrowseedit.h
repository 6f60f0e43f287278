#pragma once

#include "kv/kvglobal.h"

#include <QWidget>

#include <memory>

class QLineEdit;

namespace KV {

class Archive;
class FileBrowseEditPrivate;

// A path line with a browse button. Typed paths are relative to a base folder, with a
// completion list of the folder being typed; a file picked in the open dialog is written
// relative to the base folder when the value belongs to the file-system archive, as an
// absolute path otherwise.
class KV_EXPORT FileBrowseEdit : public QWidget
{
    Q_OBJECT
public:
    explicit FileBrowseEdit(QWidget* parent = nullptr);
    ~FileBrowseEdit() override;

    QString value() const;
    // A wildcard pattern of the files listed and offered; "*.*" at start.
    void setFilter(const QString& filter);
    // `archive` holds the edited value; it is only compared, never called.
    void setBasePath(Archive* archive, const QString& basePath);

public slots:
    // The change runs like a typed one.
    void setValue(const QString& value);

signals:
    // After every change of the line's text.
    void valueChanged(const QString& fileName);

private:
    friend class FileBrowseEditPrivate;

    std::unique_ptr<FileBrowseEditPrivate> d;
    QLineEdit* m_edit;
    QString m_basePath;
    QString m_filter;
};

} // namespace KV
