#include "mparaminfo.h"
#include "parsestate.h"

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
        QList<QVariant> values;
        s.d->parseValue(param, {}, 10, true, false, key, values);
        while (s.d->token != MToken::EndOfLine)
            s.d->next();
    }
    s.begin(line);
    s.d->parseLogicExp(MOptionalValue::Required, true, StateContext);
    EXPECT_EQ(s.d->depth, 0);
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

} // namespace
