#include "mcodefile.h"
#include "mcodefileprivate.h"
#include "mcodelexer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <benchmark/benchmark.h>

namespace {

// The largest state file among the fixtures.
QStringList stateLines()
{
    QFile file(QStringLiteral(KV_FIXTURES_DIR "/chars/ryuu/ryuu.cns"));
    file.open(QIODevice::ReadOnly);
    return QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'));
}

MCodeFile& parser()
{
    // The descriptor of the source tree beside this folder.
    static MCodeFile file(QFileInfo(QStringLiteral(__FILE__)).absolutePath()
                          + QStringLiteral("/../engines/mugen/syntax.xml"));
    return file;
}

// Lexes a line and checks it as an expression when it is a trigger line: the part of a
// line parse that exists so far.
void checkLine(MCodeFilePrivate* d, const QString& line)
{
    static const QRegularExpression triggerLine(QStringLiteral("^\\s*trigger(?:all|\\d+)\\s*="),
                                                QRegularExpression::CaseInsensitiveOption);
    MCodeLexer lexer(line, nullptr);
    d->lexer = &lexer;
    d->next();
    if (triggerLine.match(line).hasMatch()) {
        while (d->token != MToken::Equal)
            d->next();
        d->next();
        d->depth = 0;
        d->parseLogicExp(MOptionalValue::Required, false, StateContext);
    }
    while (d->token != MToken::EndOfLine)
        d->next();
    d->lexer = nullptr;
}

void fullFile(benchmark::State& state)
{
    const QStringList lines = stateLines();
    MCodeFilePrivate* d = parser().privatePart();
    for (auto _ : state)
        for (const QString& line : lines)
            checkLine(d, line);
    state.counters["lines/s"] =
        benchmark::Counter(double(lines.size()) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(fullFile);

void middleLine(benchmark::State& state)
{
    const QStringList lines = stateLines();
    MCodeFilePrivate* d = parser().privatePart();
    const QString& line = lines[lines.size() / 2];
    for (auto _ : state)
        checkLine(d, line);
    state.counters["lines/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(middleLine);

} // namespace
