#include "support/fixturefiles.h"

#include "support/kvtest.h"

#include <QDirIterator>
#include <QFileInfo>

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

std::string fixtureTestName(const testing::TestParamInfo<std::string>& info)
{
    std::string name = std::to_string(info.index) + "_"
                       + QFileInfo(QString::fromStdString(info.param)).completeBaseName().toStdString();
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

} // namespace EngineTest
