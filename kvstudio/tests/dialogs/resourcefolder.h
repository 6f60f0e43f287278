#pragma once

#include "support/nullinterface.h"

#include <QTemporaryDir>

namespace KVSTest {

// An application interface over a temporary resource folder, published while it lives.
class ResourceFolder : public KVTest::NullInterface
{
public:
    ResourceFolder();
    ~ResourceFolder() override;

    QString resourcePath() const override { return m_folder.path(); }
    // Writes `content` to the file at `relative` below the folder, making its folders.
    void write(const QString& relative, const QByteArray& content = QByteArray());

private:
    QTemporaryDir m_folder;
};

} // namespace KVSTest
