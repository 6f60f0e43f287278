#pragma once

#include "engine/platform/mfile.h"
#include "engine/platform/mtextfile.h"

#include <QByteArray>

namespace BGTest {

// A definition text read from memory, with line numbers.
class Text
{
public:
    explicit Text(const QByteArray& text) : m_bytes(text)
    {
        Engine::MFile file;
        file.open(m_bytes.data(), std::size_t(m_bytes.size()), false);
        m_loaded = reader.load(file, Engine::MTextFile::KeepLineNumbers);
    }
    bool loaded() const { return m_loaded; }
    Engine::MTextFile reader;

private:
    QByteArray m_bytes;
    bool m_loaded = false;
};

} // namespace BGTest
