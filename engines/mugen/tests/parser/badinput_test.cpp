#include "parser/mparaminfo.h"
#include "parser/parsestate.h"
#include "support/enginedocument.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

// Reads `line` as every kind of value and as an expression; it must end at the end of
// the line without a crash or a hang.
void readEverything(ParseState& s, const QString& line)
{
    for (quint16 type : {3, 5, 6, 7, 8, 9, 13, 14, 16, 18, 26, 34, 37, 38, 39, 41, 43, 44}) {
        MParamInfo param;
        param.type = type;
        param.flags = type == 18 ? quint32(MParamInfo::MaxFlag | 4 << 8) : 0;
        s.begin(line);
        uint key = 1;
        QVariant value;
        s.reader->parseValue(param, {}, 10, true, false, key, value);
        while (s.reader->token() != MToken::EndOfLine)
            s.reader->next();
    }
    s.begin(line);
    s.reader->parseLogicExp(MOptionalValue::Required, true, StateContext);
    EXPECT_EQ(s.reader->depth(), 0);
}

TEST(BadInput, BinaryGarbage)
{
    ParseState s;
    QRandomGenerator random(1234);
    for (int n = 0; n < 200; ++n) {
        QString line;
        const int length = int(random.bounded(200));
        for (int i = 0; i < length; ++i)
            line += QChar(ushort(random.bounded(1, 0x10000)));
        readEverything(s, line);
    }
}

TEST(BadInput, OneMegabyteLine)
{
    ParseState s;
    const QString words = QStringLiteral("var(1) + \"x\" , 1.5 ; ").repeated(50000);
    readEverything(s, words);
    readEverything(s, QString(1 << 20, QLatin1Char('a')));
    readEverything(s, QStringLiteral("\"") + QString(1 << 20, QLatin1Char('b')));
}

// Whole documents of every kind made of hostile lines: each gets its messages, none
// crashes or hangs.
QString hostileText()
{
    QRandomGenerator random(99);
    QStringList lines;
    for (int n = 0; n < 100; ++n) {
        QString line;
        const int length = int(random.bounded(120));
        for (int i = 0; i < length; ++i)
            line += QChar(ushort(random.bounded(1, 0x10000)));
        lines << line;
    }
    const QString nested = QString(5000, QLatin1Char('(')) + QLatin1Char('1') + QString(5000, QLatin1Char(')'));
    lines << QStringLiteral("[Statedef 200]") << QStringLiteral("[State 200, deep]")
          << QStringLiteral("type = VarSet") << QStringLiteral("trigger1 = ") + nested
          << QStringLiteral("v = ") + QString(100000, QLatin1Char('-')) + QLatin1Char('1')
          << QStringLiteral("[") + QString(1 << 20, QLatin1Char('x'))
          << QStringLiteral("[Begin Action ") + QString(1 << 20, QLatin1Char('9')) + QLatin1Char(']')
          << QString(1 << 20, QLatin1Char(',')) << QStringLiteral("[Foo]") << QStringLiteral("a = 1")
          << QStringLiteral("[State -1, x") << QStringLiteral("[]") << QStringLiteral("[[[[")
          << QStringLiteral(";") << QStringLiteral("Clsn2[") << QStringLiteral("0,0,0,0,") ;
    return lines.join(QLatin1Char('\n'));
}

TEST(BadInput, HostileDocumentsOfEveryKind)
{
    const QString text = hostileText();
    for (int kind = -1; kind < MCodeFile::FileTypeCount; ++kind) {
        EngineDocument document(kind);
        document.fromString(text);
        EXPECT_GT(document.messages().size(), 0) << kind;
    }
}

TEST(BadInput, DeepExpressionIsRefusedOnce)
{
    EngineDocument document(MCodeFile::StateFile);
    const QString nested = QString(100000, QLatin1Char('(')) + QLatin1Char('1') + QString(100000, QLatin1Char(')'));
    document.fromString(QStringLiteral("[Statedef 200]\n[State 200, deep]\ntype = VarSet\ntrigger1 = ") + nested
                        + QStringLiteral("\nv = 1\n"));
    EXPECT_EQ(document.messages(), QStringList{QStringLiteral("4: Expression nested too deeply")});
}

} // namespace
