#pragma once

// An application interface for the animation editor's tests: real widgets for the declared
// controls and actions wired as the program wires them, options, status fields, the
// engine of the plug-in and the workspaces the editor switches to.

#include "support/askinginterface.h"

#include "kv/widgets/menu.h"

#include <QMap>
#include <QVariantMap>
#include <QWidget>

#include <memory>

class QAction;

namespace AnimEditorTest {

class EditorInterface : public KVTest::AskingInterface
{
public:
    EditorInterface();
    ~EditorInterface() override;

    QString resourcePath() const override;
    // The program's texts that the editor's messages use.
    QString trText(unsigned id) const override;
    QWidget* mainWindow() const override { return m_window.get(); }
    KV::Engine* currentEngine() const override;
    KV::Editor* currentEditor() const override { return editorShown; }
    KV::Editor* editor(const char* name) const override { return editors.value(QLatin1String(name)); }
    KV::Workspace* currentWorkspace() const override { return workspaceShown; }
    QVariant option(const QString& key, const QVariant& defaultValue) const override
    {
        return options.value(key, defaultValue);
    }
    void setOption(const QString& key, const QVariant& value) override { options.insert(key, value); }
    void setStatusText(unsigned field, const QString& text) override { status[field] = text; }
    QWidget* control(const QString& name) override { return controls.value(name); }
    QWidget* control(const QString& name, QWidget* widget) override;
    QWidget* control(const QString& name, const KV::Control& declaration) override;
    // A combo box takes the new item texts without reporting a change.
    void changeControlTranslation(const QString& name, const int* textIds) override;
    KV::Menu* menu(const char* name) override;
    QAction* action(const char* name) override { return actions.value(QLatin1String(name)); }
    QAction* action(const char* const* editors, const QString& name, const KV::Translator* translator,
                    unsigned textId, bool checkable, QObject* receiver, const char* slot, const char* enableSignal,
                    bool global) override;
    QAction* editorAction(const QString& name, const KV::Translator* translator, unsigned textId) override;
    void switchEditor(KV::Editor* editor) override;
    void switchExtraEditor(KV::ExtraEditor* editor, unsigned) override { extraShown = editor; }
    void switchWorkspace(KV::Workspace* workspace) override { workspaceShown = workspace; }
    // The open projects are `projects`; the first is the current one.
    unsigned projectCount() const override { return unsigned(projects.size()); }
    KV::Project* projectAt(unsigned index) const override { return projects.value(int(index)); }
    KV::Project* currentProject() const override { return projects.value(0); }
    int projectIndex(const KV::Project* project) const override
    {
        return projects.indexOf(const_cast<KV::Project*>(project));
    }

    template <typename T>
    T* widget(const char* name) const
    {
        return qobject_cast<T*>(controls.value(QLatin1String(name)));
    }

    QVariantMap options;
    QMap<unsigned, QString> status;
    QMap<QString, QWidget*> controls;
    // In the order of creation.
    QStringList controlNames;
    QMap<QString, QAction*> actions;
    QStringList actionNames;
    // The editors each action was declared for.
    QMap<QString, QStringList> actionEditors;
    QMap<QString, KV::Menu*> menus;
    // The editors by name, as the program finds them.
    QMap<QString, KV::Editor*> editors;
    KV::Editor* editorShown = nullptr;
    KV::ExtraEditor* extraShown = nullptr;
    KV::Workspace* workspaceShown = nullptr;
    QList<KV::Project*> projects;
    int switches = 0;

private:
    std::unique_ptr<QWidget> m_window;
};

} // namespace AnimEditorTest
