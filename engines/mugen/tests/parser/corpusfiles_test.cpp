// Every definition file of the community corpus, checked in the role its unit gives it:
// the messages are its authors' own mistakes, each group listed with the reason it stands
// in data/corpusmessages.txt ("# reason" lines, then "path:line: level: text" lines).
#include "parser/corpusunits.h"
#include "support/enginedocument.h"

#include "support/kvtest.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

namespace {

QString describe(const QString& path, const KV::Message& m)
{
    static const char* const levels[] = {"error", "warning", "information"};
    return QStringLiteral("%1:%2: %3: %4")
        .arg(path)
        .arg(m.line + 1)
        .arg(QLatin1String(levels[qBound(0, int(m.type), 2)]))
        .arg(m.text);
}

QStringList corpusMessages()
{
    const QString root = KVTest::corpusPath(QString());
    QStringList found;
    for (const CorpusUnits::Role& role : CorpusUnits::roles(root)) {
        EngineDocument document(role.kind);
        document.setVersion(role.version);
        document.fromString(CorpusUnits::readText(root + role.path));
        KV::Messages* list = document.fileMessages();
        for (int i = 0, n = list->count(KV::Message::All); i < n; ++i)
            found << describe(role.path, list->at(unsigned(i), KV::Message::All));
    }
    return found;
}

// The listed messages; a message line before any reason fails the test.
QStringList knownMessages()
{
    QFile file(KVTest::sourcePath(QStringLiteral("engines/mugen/tests/data/corpusmessages.txt")));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QStringList out;
    bool reasoned = false;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char('#')))
            reasoned = true;
        else if (line.isEmpty())
            reasoned = false;
        else {
            EXPECT_TRUE(reasoned) << "no reason given for " << line.toStdString();
            out << line;
        }
    }
    return out;
}

// What `a` holds more often than `b`; both sorted.
QStringList surplus(const QStringList& a, const QStringList& b)
{
    QStringList out;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
    return out;
}

TEST(CorpusFiles, GiveNoMessagesButTheirAuthorsOwn)
{
    ASSERT_GT(CorpusUnits::roles(KVTest::corpusPath(QString())).size(), 250);
    QStringList found = corpusMessages();
    QStringList known = knownMessages();
    found.sort();
    known.sort();
    // After a deliberate change: writes what is found, to be sorted into the list by reason.
    const QString dump = qEnvironmentVariable("KV_CORPUS_MESSAGES_OUT");
    if (!dump.isEmpty()) {
        QFile out(dump);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Text));
        out.write(found.join(QLatin1Char('\n')).toUtf8() + '\n');
    }
    EXPECT_EQ(surplus(found, known).join(QLatin1Char('\n')).toStdString(), "") << "new messages";
    EXPECT_EQ(surplus(known, found).join(QLatin1Char('\n')).toStdString(), "") << "listed but not given";
}

} // namespace
