/*
 * Collects the fixture files that parameterised tests run over, reads them as text and names the
 * tests. QDirIterator promises no order, so the paths are sorted within each set; this keeps the
 * index in a test's name steady between runs.
 */
#include "support/fixturefiles.h"

#include "support/kvtest.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTextCodec>

#include <cctype>

namespace EngineTest {

std::vector<std::string> fixtureFiles(const QStringList& patterns)
{
    std::vector<std::string> paths;
    for (const QString& root : {KVTest::fixturePath(""), KVTest::corpusPath("")}) {
        QDirIterator it(root, patterns, QDir::Files, QDirIterator::Subdirectories);
        QStringList found;
        while (it.hasNext())
            found << it.next();
        found.sort();
        for (const QString& path : qAsConst(found))
            paths.push_back(path.toStdString());
    }
    return paths;
}

QString fixtureText(const QString& path)
{
    QFile file(path);
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    QTextCodec::ConverterState state;
    // One invalid sequence, such as a lone 0xE9, makes the whole text Latin-1. An unreadable file
    // gives an empty text.
    const QString text = QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
    QString out = state.invalidChars ? QString::fromLatin1(bytes) : text;
    if (out.startsWith(QChar(0xFEFF)))
        out.remove(0, 1);
    return out;
}

std::string fixtureTestName(const testing::TestParamInfo<std::string>& info)
{
    // The index keeps equal base names apart: "a-b.txt" at index 3 becomes "3_a_b".
    std::string name = std::to_string(info.index) + "_"
                       + QFileInfo(QString::fromStdString(info.param)).completeBaseName().toStdString();
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

} // namespace EngineTest
