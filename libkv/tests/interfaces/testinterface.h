#pragma once

#include "support/askinginterface.h"

#include <QMap>

// An application interface for tests: folders, options, the two error texts of its own
// and the questions it was asked, nothing else. The global interface is never cleared, so
// one instance, published on first use, serves the whole test program.
class TestInterface : public KVTest::AskingInterface
{
public:
    static TestInterface& instance();

    QString trText(unsigned id) const override;
    QString trToolTip(unsigned id) const override { return trText(id); }
    QString applicationPath() const override { return resourceFolder + QStringLiteral("/qt5"); }
    QString resourcePath() const override { return resourceFolder; }
    QString settingsPath() const override { return settingsFolder; }
    QVariant option(const QString& key, const QVariant& defaultValue) const override
    {
        return options.value(key, defaultValue);
    }
    void setOption(const QString& key, const QVariant& value) override { options.insert(key, value); }

    QString resourceFolder;
    QString settingsFolder;
    QMap<QString, QVariant> options;
};
