#pragma once

#include "parser/mcodefile.h"
#include "support/recordingsyntax.h"

#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <optional>

// A parser whose descriptor is written from a small text, and a reader of one line.
class ParseState
{
public:
    explicit ParseState(const QByteArray& descriptor = QByteArray())
    {
        QString path;
        if (!descriptor.isEmpty()) {
            path = dir.filePath(QStringLiteral("syntax.xml"));
            QFile out(path);
            out.open(QIODevice::WriteOnly);
            out.write(descriptor);
        }
        file.reset(new MCodeFile(path));
    }

    // Starts reading `text` with the first token current; reports go to `syntax` unless
    // `sink` is false.
    void begin(const QString& text, quint32 version = 0x02000000, bool sink = true)
    {
        syntax.reports.clear();
        // emplace() lets the old reader go before the new one takes the parser.
        reader.emplace(*file, text, sink ? &syntax : nullptr, version);
    }

    QTemporaryDir dir;
    std::unique_ptr<MCodeFile> file;
    RecordingSyntax syntax;
    std::optional<MCodeFile::FragmentReader> reader;
};
