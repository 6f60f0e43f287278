#pragma once

// The fixtures' largest state file as a code document parsed by the engine's parser, for
// the benchmarks of parsing and of editing state files.
#include "common/benchpaths.h"
#include "parser/mcodefile.h"

#include "kv/code/codedocument.h"

#include <QFile>
#include <QStringList>

namespace StateFile {

inline QString text()
{
    QFile file(BenchPaths::contentPath(QStringLiteral("chars/ryuu/ryuu.cns")));
    file.open(QIODevice::ReadOnly);
    return QString::fromLatin1(file.readAll());
}

// The state file repeated up to `lines` lines.
inline QString longText(int lines)
{
    const QStringList source = text().split(QLatin1Char('\n'));
    QStringList out;
    while (out.size() < lines)
        out += source.mid(0, lines - out.size());
    return out.join(QLatin1Char('\n'));
}

inline MCodeFile& engineParser()
{
    // The descriptor of the source tree.
    static MCodeFile file(BenchPaths::sourcePath(QStringLiteral("engines/mugen/syntax.xml")));
    return file;
}

class Document : public KV::CodeDocument
{
public:
    Document() : KV::CodeDocument(MCodeFile::StateFile)
    {
        setOption(QStringLiteral("highlightCode"), true);
        setOption(QStringLiteral("parseCode"), true);
        setOption(QStringLiteral("modelCode"), true);
        setParser(&engineParser());
        setVersion(0x02000000);
    }
    void reformatCode(uint, uint, bool) override {}
    void deleteThis() override { delete this; }
};


} // namespace StateFile
