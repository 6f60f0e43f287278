#pragma once

#include "parser/mcodefile.h"
#include "parser/mcodefile_p.h"
#include "parser/mcodelexer.h"
#include "parser/recordingsyntax.h"

#include <QFile>
#include <QTemporaryDir>

#include <memory>

// A parser whose descriptor is written from a small text, and the parse state of one line.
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
        d = file->privatePart();
    }

    // Starts reading `text` with the first token current.
    void begin(const QString& text, quint32 version = 0x02000000)
    {
        line = text;
        syntax.reports.clear();
        lexer.reset(new MCodeLexer(line, &syntax));
        d->lexer = lexer.get();
        d->syntax = &syntax;
        d->version = version;
        d->nil = false;
        d->depth = 0;
        d->next();
    }

    QTemporaryDir dir;
    std::unique_ptr<MCodeFile> file;
    MCodeFilePrivate* d = nullptr;
    QString line;
    std::unique_ptr<MCodeLexer> lexer;
    RecordingSyntax syntax;
};
