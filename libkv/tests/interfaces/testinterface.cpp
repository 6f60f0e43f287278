#include "testinterface.h"

#include "kvtest.h"

#include <QDir>

TestInterface& TestInterface::instance()
{
    static TestInterface* interface = [] {
        auto* made = new TestInterface;
        made->resourceFolder = KVTest::homePath() + QStringLiteral("/resources");
        made->settingsFolder = KVTest::homePath() + QStringLiteral("/.config/Korvane");
        setGlobalInterface(made);
        return made;
    }();
    return *interface;
}

QString TestInterface::trText(unsigned id) const
{
    switch (id) {
    case 0:
        return QStringLiteral("Error!");
    case 1:
        return QStringLiteral("XML error '%1' at line, %2, column %3");
    default:
        return QString();
    }
}
