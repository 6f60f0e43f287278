/*
 * Builds the single TestInterface on first request and publishes it as the global interface; a
 * global test environment makes that request before any test runs.
 */
#include "testinterface.h"

#include "support/kvtest.h"

#include <gtest/gtest.h>

namespace {

// Publishes the interface before the first test, so that no test depends on another
// having run first.
class PublishInterface : public ::testing::Environment
{
public:
    void SetUp() override { TestInterface::instance(); }
};

// GoogleTest takes ownership of the environment, so it must not be deleted here.
const ::testing::Environment* const publish = ::testing::AddGlobalTestEnvironment(new PublishInterface);

} // namespace

TestInterface& TestInterface::instance()
{
    static TestInterface* interface = [] {
        auto* made = new TestInterface;
        made->resourceFolder = KVTest::homePath() + QStringLiteral("/resources");
        made->settingsFolder = KVTest::homePath() + QStringLiteral("/.config/Korvane");
        // The folders are filled in first, so the interface is complete once published.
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
