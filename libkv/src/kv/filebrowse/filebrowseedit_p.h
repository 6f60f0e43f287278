#pragma once

#include <QObject>
#include <QString>

class QToolButton;

namespace KV {

class Archive;
class FileBrowseEdit;
class FileModel;

class FileBrowseEditPrivate : public QObject
{
    Q_OBJECT
public:
    explicit FileBrowseEditPrivate(FileBrowseEdit* browseEdit);

    // Sets the completion prefix for `text` and lists the folder it is typed in, unless
    // that folder is the one listed.
    void updatePath(const QString& text);
    void updateModel();

    FileBrowseEdit* m_browseEdit;
    QToolButton* m_button = nullptr;
    FileModel* m_model;
    QString m_path;
    Archive* m_archive = nullptr;

public slots:
    void changed(const QString& value);
    void browse();
};

} // namespace KV
