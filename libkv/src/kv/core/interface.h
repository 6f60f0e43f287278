#pragma once

#include "kv/kvglobal.h"
#include "kv/core/translator.h"

class QAbstractItemModel;
class QAction;
class QColor;
class QIcon;
class QObject;
class QTextCharFormat;
class QVariant;
class QWidget;

namespace KV {

struct Control;
class Editor;
class Engine;
class ExtraEditor;
class ItemsDialog;
class Menu;
class Project;
class ProjectFile;
class ProgressProvider;
class Workspace;

// The one gateway from every library to the application: paths, settings, texts, icons
// and colours, the open projects, editors, workspaces, actions, menus, controls, the
// status bar and progress reporting. The program's main window implements it and
// publishes it with setGlobalInterface(); libraries reach it through instance().
class KV_EXPORT Interface : public Translator
{
public:
    enum DefaultWorkspaces {
        WorkspaceCode = 0,
        WorkspaceGraphics = 1,
        WorkspaceSound = 2,
    };
    enum DefaultExtraEditors {
        ExtraEditorOrganizer = 0,
        ExtraEditorDebug = 1,
    };

    // Unpublishes itself when it is the published interface, so that nothing reaches
    // a destroyed main window through instance().
    ~Interface() override;

    // The published interface; null before the main window publishes itself and after
    // it is gone.
    static Interface* instance();

    // The items dialog of the editor framework, made on the heap. The caller shows it,
    // reads its selection and calls its release().
    ItemsDialog* itemsDialog(QWidget* parent, const char* iconName, const QString& title,
                             QAbstractItemModel* model, int currentRow) const;

    // The buttons and kinds of what model code asks or tells the user. Libraries show no
    // message boxes of their own: they ask through the interface, and the program answers
    // with its dialogs.
    enum Button : unsigned {
        NoButton = 0,
        Ok = 0x1,
        Yes = 0x2,
        YesToAll = 0x4,
        No = 0x8,
        NoToAll = 0x10,
        Ignore = 0x20,
    };
    enum Severity { Question = 0, Warning = 1, Critical = 2, Information = 3 };
    // Puts `text` to the user with `buttons` (an OR of Button values) and returns the one
    // chosen. This base answers `defaultButton` without asking.
    virtual Button ask(Severity severity, const QString& title, const QString& text,
                       unsigned buttons, Button defaultButton);
    // Asks through the published interface; with none published the question goes to the
    // log and takes `defaultButton`.
    static Button askUser(Severity severity, const QString& title, const QString& text,
                          unsigned buttons, Button defaultButton);
    // The parent of every dialog a library shows.
    virtual QWidget* mainWindow() const = 0;
    // The resource folder followed by "/qt5".
    virtual QString applicationPath() const = 0;
    virtual QString resourcePath() const = 0;
    virtual QString settingsPath() const = 0;
    // Never null while the main window exists.
    virtual ProgressProvider* progressProvider() const = 0;

    // Null when no project is open.
    virtual Engine* currentEngine() const = 0;
    virtual Editor* currentEditor() const = 0;
    // The current engine's editor registered under `name`, or null.
    virtual Editor* editor(const char* name) const = 0;
    // The editor for `fileType` of the engine that owns the file's parent project.
    virtual Editor* editor(const ProjectFile* file, int fileType) const = 0;
    virtual ExtraEditor* currentExtraEditor() const = 0;
    virtual ExtraEditor* extraEditor(const char* name) const = 0;
    // Shows the current project's file `path` in the editor of `fileType` at a
    // 0-based line and column.
    virtual void navigateTo(const QString& path, int fileType, unsigned line,
                            unsigned column) = 0;
    // Hands `file`, which has no writable place, to the Save As of the file editor of
    // `fileType`, which tells the user how it went. This base has no editors: false.
    virtual bool saveFileAs(ProjectFile* file, int fileType);

    virtual unsigned projectCount() const = 0;
    // Null when `index` is not below projectCount().
    virtual Project* projectAt(unsigned index) const = 0;
    virtual Project* currentProject() const = 0;
    // The project's tab index, -1 when it is not open.
    virtual int projectIndex(const Project* project) const = 0;

    // `size` times the desktop's device-pixel ratio, truncated.
    virtual int scaleToDPI(int size) const = 0;
    virtual unsigned scaleToDPI(unsigned size) const = 0;

    // An icon that shows nothing when the icon sets have none of that name.
    virtual QIcon icon(const QString& name) const = 0;
    // Black when the colour set has no such entry.
    virtual QColor color(const QString& name) const = 0;
    virtual QTextCharFormat textFormat(const QString& name) const = 0;

    // The configuration value of `key`, or `defaultValue` when it is missing.
    virtual QVariant option(const QString& key, const QVariant& defaultValue) const = 0;
    virtual void setOption(const QString& key, const QVariant& value) = 0;
    // Fields 0 to 3; any other field is ignored.
    virtual void setStatusText(unsigned field, const QString& text) = 0;

    // The widget of the control registered under `name`, or null.
    virtual QWidget* control(const QString& name) = 0;
    // Registers an existing widget as a control and returns it.
    virtual QWidget* control(const QString& name, QWidget* widget) = 0;
    // Builds the control that `declaration` describes and registers it.
    virtual QWidget* control(const QString& name, const Control& declaration) = 0;
    // Ignored for an unknown or untranslatable control.
    virtual void changeControlTranslation(const QString& name, const int* textIds) = 0;
    // Adds `action` to `menu` (when both are given) and registers a tool-button control
    // showing it.
    virtual QWidget* actionControl(const QString& name, QAction* action, Menu* menu);
    // An editor's (or side editor's) controls were made at its first showing, after the preset
    // laid out the panels: the window lays them into its panel. This base has no panels.
    virtual void controlsMade(const Editor& editor);
    virtual void controlsMade(const ExtraEditor& extra);

    // The menu bar's menu with this object name, created when there is none.
    virtual Menu* menu(const char* name) = 0;
    // The action registered under `name`, or null.
    virtual QAction* action(const char* name) = 0;
    // Creates and registers an action shown in the null-terminated list of `editors`.
    virtual QAction* action(const char* const* editors, const QString& name,
                            const Translator* translator, unsigned textId, bool checkable,
                            QObject* receiver, const char* slot, const char* enableSignal,
                            bool global) = 0;
    // The checkable action of the editor switcher registered under `name`.
    virtual QAction* editorAction(const QString& name, const Translator* translator,
                                  unsigned textId) = 0;

    virtual Workspace* currentWorkspace() const = 0;
    virtual Workspace* defaultWorkspace(DefaultWorkspaces which) = 0;
    virtual ExtraEditor* defaultExtraEditor(DefaultExtraEditors which) = 0;
    // Makes the current editor pick up a changed project or file.
    virtual void refreshCurrentEditor() = 0;
    virtual void switchEditor(Editor* editor) = 0;
    // With null the side panel is hidden (or shows the debug side editor while
    // debugging).
    virtual void switchExtraEditor(ExtraEditor* editor, unsigned width) = 0;
    virtual void switchWorkspace(Workspace* workspace) = 0;
};

} // namespace KV

// Publishes the application's interface. The library never owns it; the interface
// unpublishes itself when it is destroyed.
KV_ENTRY_POINT void setGlobalInterface(KV::Interface* interface);
