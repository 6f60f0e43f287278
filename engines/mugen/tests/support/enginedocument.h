#pragma once

#include "parser/mcodefile.h"

#include "kv/code/codedocument.h"
#include "kv/project/message.h"
#include "kv/project/messages.h"
#include "support/kvtest.h"

#include <QDir>
#include <QStringList>

// A code document of one engine file kind parsed by the process-wide engine parser, with
// highlighting on so that every message is recorded.
class EngineDocument : public KV::CodeDocument
{
public:
    // Parsed by `parser`, else by a parser of the plug-in's own descriptor.
    explicit EngineDocument(int fileType, MCodeFile* parser = nullptr) : KV::CodeDocument(short(fileType))
    {
        setOption(QStringLiteral("highlightCode"), true);
        setOption(QStringLiteral("parseCode"), true);
        setOption(QStringLiteral("modelCode"), true);
        setParser(parser ? parser : &descriptorParser());
    }

    // Not the process-wide parser, whose first descriptor read other tests watch.
    static MCodeFile& descriptorParser()
    {
        static MCodeFile parser(KVTest::sourcePath(QStringLiteral("engines/mugen/syntax.xml")));
        return parser;
    }
    void reformatCode(uint, uint, bool) override {}
    void deleteThis() override { delete this; }

    // Every message as "line: text", lines from 1.
    QStringList messages() const
    {
        QStringList out;
        KV::Messages* list = fileMessages();
        for (int i = 0, n = list->count(KV::Message::All); i < n; ++i) {
            const KV::Message m = list->at(unsigned(i), KV::Message::All);
            out << QStringLiteral("%1: %2").arg(m.line + 1).arg(m.text);
        }
        return out;
    }
};
