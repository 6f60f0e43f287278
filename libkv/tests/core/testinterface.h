#pragma once

#include "support/nullinterface.h"

#include "kv/widgets/control.h"

#include <QPixmap>
#include <QStringList>

// The least application interface: records the icons and controls asked for and
// answers everything else with nothing. Publishing is the test's choice.
class TestInterface : public KVTest::NullInterface
{
public:
    QString trText(unsigned id) const override { return QStringLiteral("text %1").arg(id); }
    QString trToolTip(unsigned id) const override { return QStringLiteral("tip %1").arg(id); }

    // A one-colour icon per request, so tests can tell icons apart by their colour.
    QIcon icon(const QString& name) const override
    {
        iconNames.append(name);
        QPixmap pixmap(4, 4);
        pixmap.fill(QColor(qHash(name) & 0xffffff));
        return QIcon(pixmap);
    }
    QColor color(const QString&) const override { return Qt::black; }
    QWidget* control(const QString& name, const KV::Control& declaration) override
    {
        controlNames.append(name);
        controls.append(declaration);
        return nullptr;
    }
    using NullInterface::control;

    mutable QStringList iconNames;
    QStringList controlNames;
    QList<KV::Control> controls;
};

// Publishes an interface for the life of a test and leaves none behind.
class PublishedInterface : public TestInterface
{
public:
    PublishedInterface() { setGlobalInterface(this); }
};
