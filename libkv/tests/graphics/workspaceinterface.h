/*
 * Stands in for the application when a workspace is tested: the workspace reads and writes its
 * options here and registers its actions and controls. A test fills the maps first, then triggers
 * actions by name and reads back what was stored. Options go both ways through one map.
 */
#pragma once

#include "support/nullinterface.h"

#include "kv/widgets/control.h"
#include "kv/widgets/menu.h"

#include <QAction>
#include <QMap>
#include <QVariantMap>

#include <memory>

namespace KVTest {

// Options and colours from maps, real actions and a "view" menu, registered controls.
class WorkspaceInterface : public NullInterface
{
public:
    QColor color(const QString& name) const override { return colors.value(name); }
    QVariant option(const QString& key, const QVariant& defaultValue) const override
    {
        return options.value(key, defaultValue);
    }
    void setOption(const QString& key, const QVariant& value) override { options.insert(key, value); }
    QWidget* control(const QString& name, const KV::Control& declaration) override
    {
        controls << name;
        Q_UNUSED(declaration)
        return nullptr;
    }
    KV::Menu* menu(const char* name) override { return QLatin1String(name) == QLatin1String("view") ? &view : nullptr; }
    QAction* action(const char* name) override { return actions.value(QString::fromLatin1(name)); }
    QAction* action(const char* const*, const QString& name, const KV::Translator*, unsigned, bool checkable,
                    QObject* receiver, const char* slot, const char*, bool) override
    {
        auto* created = new QAction(name, &view);
        created->setCheckable(checkable);
        // Checkable actions connect toggled(bool) and the others triggered(), so the slot string
        // must fit the signal chosen here.
        if (receiver && slot)
            QObject::connect(created, checkable ? SIGNAL(toggled(bool)) : SIGNAL(triggered()), receiver, slot);
        actions.insert(name, created);
        return created;
    }

    QVariantMap options;
    QMap<QString, QColor> colors;
    QStringList controls;
    QMap<QString, QAction*> actions;
    // Owns the created actions as their parent; the pointers in the map do not own them.
    KV::Menu view;
};

} // namespace KVTest
