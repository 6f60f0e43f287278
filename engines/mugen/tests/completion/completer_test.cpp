/*
 * Checks the words offered by completer.xml against the descriptor in syntax.xml. The descriptor's
 * state files are first boiled down to a set of controller types and a set of keyword values per
 * parameter name. Each completion model's prefix then selects one of these sets, and the model's
 * words are looked up in it and compared with their neighbours for order. Last, the code editor
 * has to load the same completer file itself.
 */
#include "kv/codeeditor/codeeditor.h"
#include "support/kvtest.h"

#include <QDomDocument>
#include <QFile>
#include <QMap>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// Uses EXPECT because ASSERT cannot leave a function that returns a value. After a failed read the
// document is empty, so callers find no elements in it.
QDomDocument readXml(const QString& path)
{
    QFile file(path);
    QDomDocument doc;
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    EXPECT_TRUE(doc.setContent(&file)) << path.toStdString();
    return doc;
}

const QString s_engineDir = KVTest::sourcePath(QStringLiteral("engines/mugen"));

// What the descriptor's state files know: controller types and the keyword values of
// each parameter name.
struct StateWords
{
    QSet<QString> controllers;
    QMap<QString, QSet<QString>> values;
};

StateWords stateWords()
{
    StateWords words;
    const QDomNodeList files = readXml(s_engineDir + QStringLiteral("/syntax.xml")).elementsByTagName(QStringLiteral("file"));
    for (int f = 0; f < files.size(); ++f) {
        const QDomElement file = files.at(f).toElement();
        if (file.attribute(QStringLiteral("type")) != QLatin1String("state"))
            continue;
        const QDomNodeList blocks = file.elementsByTagName(QStringLiteral("block"));
        for (int b = 0; b < blocks.size(); ++b) {
            const QDomElement block = blocks.at(b).toElement();
            const QString type = block.attribute(QStringLiteral("type"));
            // Drops the six characters of "State>", leaving the bare controller type.
            if (type.startsWith(QLatin1String("State>")))
                words.controllers.insert(type.mid(6));
            const QDomNodeList params = block.elementsByTagName(QStringLiteral("param"));
            for (int p = 0; p < params.size(); ++p) {
                const QDomElement param = params.at(p).toElement();
                // Values from blocks that share a parameter name are merged into one set.
                for (const QString& w : param.attribute(QStringLiteral("list")).split(QLatin1Char(','), Qt::SkipEmptyParts))
                    words.values[param.attribute(QStringLiteral("name"))].insert(w);
            }
        }
    }
    return words;
}

TEST(Completer, EveryWordIsADescriptorWordInSortedOrder)
{
    const StateWords known = stateWords();
    // Ends the test early when the descriptor yields too little, before the words below fail one
    // by one.
    ASSERT_GT(known.controllers.size(), 50);
    const QDomNodeList models = readXml(s_engineDir + QStringLiteral("/completer.xml")).elementsByTagName(QStringLiteral("model"));
    ASSERT_GT(models.size(), 5);
    int words = 0;
    for (int m = 0; m < models.size(); ++m) {
        const QString prefix = models.at(m).toElement().attribute(QStringLiteral("prefix"));
        ASSERT_TRUE(prefix.endsWith(QLatin1Char('='))) << prefix.toStdString();
        const QString name = prefix.chopped(1);
        // value() returns a temporary, so the whole conditional does too, and the reference keeps
        // it alive. A name the descriptor lacks gives an empty set, which fails its words.
        const QSet<QString>& allowed = name == QLatin1String("type") ? known.controllers : known.values.value(name);
        const QDomNodeList list = models.at(m).toElement().elementsByTagName(QStringLiteral("word"));
        QString previous;
        for (int w = 0; w < list.size(); ++w) {
            const QString word = list.at(w).toElement().attribute(QStringLiteral("value"));
            EXPECT_TRUE(allowed.contains(word)) << prefix.toStdString() << " " << word.toStdString();
            // The null string sorts before the first word. Repeated words pass, as do words that
            // differ in case.
            EXPECT_LE(QString::compare(previous, word, Qt::CaseInsensitive), 0) << word.toStdString();
            previous = word;
            ++words;
        }
    }
    EXPECT_GT(words, 100);
    KV::CodeEditor editor;
    EXPECT_TRUE(editor.completerFromFile(s_engineDir + QStringLiteral("/completer.xml")));
}

} // namespace
