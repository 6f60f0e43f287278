/*
 * Gives editor tests an application interface that needs no real main window. An editor's control
 * declarations become actual scroll bars and labels, connected to the receiver by the signals and
 * slots they name and stored by name for later lookup. Questions are recorded and answered from a
 * prepared list, and the current editor is simply remembered.
 */
#pragma once

#include "support/workspaceinterface.h"

#include "kv/editor/editor.h"
#include "kv/widgets/control.h"

#include <QAction>
#include <QLabel>
#include <QScrollBar>

#include <memory>

// A stand-in for the "sprites" editor: only its switcher action matters here.
class SpritesStandIn : public KV::Editor
{
public:
    SpritesStandIn() { switcher.setVisible(true); }
    // The method is const but callers need an action they can change, hence the cast.
    QAction* action() const override { return const_cast<QAction*>(&switcher); }
    const char* name() const override { return "sprites"; }
    unsigned areas() const override { return 0; }
    void retranslate() override {}
    QList<KV::ProjectFile::SearchResult> find(const KV::RegExp&, unsigned) override { return {}; }
    void replace(const QList<KV::ProjectFile::SearchResult>&, const QString&) override {}
    void release() override {}

    QAction switcher;
};

// Published for its life: builds the scroll bars and labels an editor declares, bound as
// the program binds them, and answers questions in order (then with No).
class EditorInterface : public WorkspaceInterface
{
public:
    EditorInterface() { setGlobalInterface(this); }
    // The widgets are created without a parent and belong to this object, so a test must not
    // delete them itself.
    ~EditorInterface() override { qDeleteAll(widgets); }

    using WorkspaceInterface::control;
    // Overriding one overload hides the others of that name, which is why the using declaration
    // above is needed.
    QWidget* control(const QString& name) override { return widgets.value(name); }
    // A ready-made widget is handed back without being stored, so it stays with its owner and
    // cannot be found by name.
    QWidget* control(const QString& name, QWidget* widget) override { return widget; }
    QWidget* control(const QString& name, const KV::Control& declaration) override
    {
        const KV::WidgetControl* head = KV::WidgetControl::fromDeclaration(declaration);
        if (!head)
            return nullptr;
        QWidget* made = nullptr;
        if (head->type == KV::Control::ScrollBar) {
            auto* bar = new QScrollBar(Qt::Horizontal);
            // The names are known only at run time, so string-based connections are used. With
            // both directions connected there is no endless loop, because setValue emits
            // valueChanged only when the value differs.
            if (head->slot)
                QObject::connect(bar, SIGNAL(valueChanged(int)), head->receiver, head->slot);
            if (head->setSignal)
                QObject::connect(head->receiver, head->setSignal, bar, SLOT(setValue(int)));
            made = bar;
        } else if (head->type == KV::Control::Label) {
            auto* label = new QLabel;
            if (head->setSignal)
                QObject::connect(head->receiver, head->setSignal, label, SLOT(setText(QString)));
            made = label;
        }
        // Other control types give null and leave no entry in the map.
        if (made)
            widgets.insert(name, made);
        return made;
    }
    KV::Editor* editor(const char* name) const override
    {
        return QLatin1String(name) == QLatin1String("sprites") ? const_cast<SpritesStandIn*>(&sprites) : nullptr;
    }
    KV::Editor* currentEditor() const override { return current; }
    void switchEditor(KV::Editor* editor) override { current = editor; }
    Button ask(Severity severity, const QString& title, const QString& text, unsigned, Button) override
    {
        // The question is recorded before an answer is chosen, so it is kept even when no reply
        // was prepared. Title and text are filled in together, so a percent marker in the title is
        // not replaced by the text.
        asked << QStringLiteral("%1|%2|%3").arg(int(severity)).arg(title, text);
        return replies.isEmpty() ? No : replies.takeFirst();
    }
    QString trText(unsigned id) const override
    {
        switch (id) {
        case 2: return QStringLiteral("File error!");
        case 3: return QStringLiteral("The file '%1' can't be opened or is in an unsupported format!");
        case 7: return QStringLiteral("All supported");
        default: return {};
        }
    }
    QString label(const char* name) const
    {
        auto* text = qobject_cast<QLabel*>(widgets.value(QLatin1String(name)));
        // An unknown name and a widget that is not a label both give empty text.
        return text ? text->text() : QString();
    }

    QMap<QString, QWidget*> widgets;
    SpritesStandIn sprites;
    KV::Editor* current = nullptr;
    QList<Button> replies;
    QStringList asked;
};
