#pragma once

#include <QByteArray>
#include <QString>

// The tests' own resource folder ("../Resources" beside the test program) and files in
// it that are removed again when the test ends.
class ResourceFolder
{
public:
    ResourceFolder() = default;
    ~ResourceFolder();

    ResourceFolder(const ResourceFolder&) = delete;
    ResourceFolder& operator=(const ResourceFolder&) = delete;

    static QString path();
    // Writes `content` to `relative` below the resource folder, folders made as needed.
    void write(const QString& relative, const QByteArray& content);

private:
    QStringList m_written;
};
