/*
 * Stubs the application interface with fixed answers: lookups give null pointers, empty values or
 * zero, and setters drop what they are given. The class holds no state of its own, so nothing a
 * test sets can be read back later. A few methods return one of their arguments instead, which
 * lets callers go on with a usable value. A test that needs a real answer derives from it and
 * overrides the methods concerned.
 */
#pragma once

#include "kv/core/interface.h"

#include <QColor>
#include <QIcon>
#include <QTextCharFormat>
#include <QVariant>

namespace KVTest {

// An application interface that answers everything with nothing: no window, folders,
// projects, editors, actions or controls; options read as their defaults. Test interfaces
// derive from it and override what their tests look at.
class NullInterface : public KV::Interface
{
public:
    QString trText(unsigned) const override { return {}; }
    QString trToolTip(unsigned) const override { return {}; }
    QWidget* mainWindow() const override { return nullptr; }
    QString applicationPath() const override { return {}; }
    QString resourcePath() const override { return {}; }
    QString settingsPath() const override { return {}; }
    KV::ProgressProvider* progressProvider() const override { return nullptr; }
    KV::Engine* currentEngine() const override { return nullptr; }
    KV::Editor* currentEditor() const override { return nullptr; }
    KV::Editor* editor(const char*) const override { return nullptr; }
    KV::Editor* editor(const KV::ProjectFile*, int) const override { return nullptr; }
    KV::ExtraEditor* currentExtraEditor() const override { return nullptr; }
    KV::ExtraEditor* extraEditor(const char*) const override { return nullptr; }
    void navigateTo(const QString&, int, unsigned, unsigned) override {}
    // Agrees with projectAt() and currentProject(), which return null; a test that overrides one
    // of these should keep the others and projectIndex() consistent with it.
    unsigned projectCount() const override { return 0; }
    KV::Project* projectAt(unsigned) const override { return nullptr; }
    KV::Project* currentProject() const override { return nullptr; }
    // -1 and not 0, because 0 would read as the index of a first project.
    int projectIndex(const KV::Project*) const override { return -1; }
    // Sizes pass through unscaled, 16 stays 16, so results do not depend on the screen.
    int scaleToDPI(int size) const override { return size; }
    unsigned scaleToDPI(unsigned size) const override { return size; }
    QIcon icon(const QString&) const override { return QIcon(); }
    QColor color(const QString&) const override { return QColor(); }
    QTextCharFormat textFormat(const QString&) const override { return QTextCharFormat(); }
    // The caller's default comes back whatever was set before: with a default of 5 the answer is 5
    // even after setOption() was given 7.
    QVariant option(const QString&, const QVariant& defaultValue) const override { return defaultValue; }
    void setOption(const QString&, const QVariant&) override {}
    void setStatusText(unsigned, const QString&) override {}
    QWidget* control(const QString&) override { return nullptr; }
    // Hands back the widget it was given, unlike the overloads beside it, which return null.
    QWidget* control(const QString&, QWidget* widget) override { return widget; }
    QWidget* control(const QString&, const KV::Control&) override { return nullptr; }
    void changeControlTranslation(const QString&, const int*) override {}
    KV::Menu* menu(const char*) override { return nullptr; }
    QAction* action(const char*) override { return nullptr; }
    QAction* action(const char* const*, const QString&, const KV::Translator*, unsigned, bool, QObject*,
                    const char*, const char*, bool) override
    {
        return nullptr;
    }
    QAction* editorAction(const QString&, const KV::Translator*, unsigned) override { return nullptr; }
    KV::Workspace* currentWorkspace() const override { return nullptr; }
    KV::Workspace* defaultWorkspace(DefaultWorkspaces) override { return nullptr; }
    KV::ExtraEditor* defaultExtraEditor(DefaultExtraEditors) override { return nullptr; }
    void refreshCurrentEditor() override {}
    void switchEditor(KV::Editor*) override {}
    void switchExtraEditor(KV::ExtraEditor*, unsigned) override {}
    void switchWorkspace(KV::Workspace*) override {}
};

} // namespace KVTest
