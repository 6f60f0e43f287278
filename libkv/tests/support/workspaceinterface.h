/*
 * Gives tests an interface that builds real actions, menus and tree views on request and keeps
 * them, with options, status texts and questions, in public containers a test can read or fill.
 * What one call stores, a later lookup by the same name or key finds again. No question is shown:
 * ask() logs it and returns the preset answer.
 */
#pragma once

#include "support/nullinterface.h"

#include "kv/widgets/control.h"
#include "kv/widgets/menu.h"

#include <QAction>
#include <QMap>
#include <QStringList>
#include <QTreeView>
#include <QVariantMap>

// An interface with the registry parts the code workspace uses: actions, menus, options,
// status fields, controls and questions.
class WorkspaceInterface : public KVTest::NullInterface
{
public:
    ~WorkspaceInterface() override
    {
        // If a tree has been given a parent, this must run before that parent is destroyed, as the
        // parent would delete the tree as well.
        qDeleteAll(trees);
        qDeleteAll(menus);
        qDeleteAll(actions);
    }
    QAction* action(const char* name) override { return actions.value(QLatin1String(name)); }
    QAction* action(const char* const*, const QString& name, const KV::Translator*, unsigned, bool checkable,
                    QObject* receiver, const char* slot, const char*, bool) override
    {
        auto* a = new QAction(name);
        a->setCheckable(checkable);
        // The slot's signature must suit the signal: toggled(bool) for a checkable action,
        // triggered() without arguments for a plain one.
        if (receiver && slot)
            QObject::connect(a, checkable ? SIGNAL(toggled(bool)) : SIGNAL(triggered()), receiver, slot);
        actions.insert(name, a);
        return a;
    }
    KV::Menu* menu(const char* name) override
    {
        // The reference points into the map, where an unknown name has just been entered as null,
        // so the assignment below also registers the new menu.
        KV::Menu*& m = menus[QLatin1String(name)];
        if (!m)
            m = new KV::Menu;
        return m;
    }
    QWidget* control(const QString& name, const KV::Control& declaration) override
    {
        // Logged before the type check, so the list also holds the controls that get no widget.
        controls << name;
        const KV::WidgetControl* widget = KV::WidgetControl::fromDeclaration(declaration);
        if (!widget || widget->type != KV::Control::TreeView)
            return nullptr;
        auto* tree = new QTreeView;
        QObject::connect(tree, SIGNAL(clicked(QModelIndex)), widget->receiver, widget->slot);
        trees.append(tree);
        return tree;
    }
    QVariant option(const QString& key, const QVariant& defaultValue) const override
    {
        return options.value(key, defaultValue);
    }
    void setOption(const QString& key, const QVariant& value) override { options.insert(key, value); }
    void setStatusText(unsigned field, const QString& text) override { status.insert(field, text); }
    Button ask(Severity, const QString& title, const QString& text, unsigned, Button) override
    {
        // Stored as "title|text", so one string comparison checks both.
        questions << title + QLatin1Char('|') + text;
        return answer;
    }

    QMap<QString, QAction*> actions;
    QMap<QString, KV::Menu*> menus;
    QStringList controls;
    QList<QTreeView*> trees;
    QVariantMap options;
    QMap<unsigned, QString> status;
    QStringList questions;
    Button answer = No;
};
