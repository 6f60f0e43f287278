#pragma once

#include "control.h"
#include "interface.h"

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QStringList>
#include <QTextCharFormat>
#include <QVariant>

// The least application interface: records the icons and controls asked for and
// answers everything else with nothing. Publishing is the test's choice.
class TestInterface : public KV::Interface
{
public:
    QString trText(unsigned id) const override { return QStringLiteral("text %1").arg(id); }
    QString trToolTip(unsigned id) const override { return QStringLiteral("tip %1").arg(id); }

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
    unsigned projectCount() const override { return 0; }
    KV::Project* projectAt(unsigned) const override { return nullptr; }
    KV::Project* currentProject() const override { return nullptr; }
    int projectIndex(const KV::Project*) const override { return -1; }
    int scaleToDPI(int size) const override { return size; }
    unsigned scaleToDPI(unsigned size) const override { return size; }
    // A one-colour icon per request, so tests can tell icons apart by their colour.
    QIcon icon(const QString& name) const override
    {
        iconNames.append(name);
        QPixmap pixmap(4, 4);
        pixmap.fill(QColor(qHash(name) & 0xffffff));
        return QIcon(pixmap);
    }
    QColor color(const QString&) const override { return Qt::black; }
    QTextCharFormat textFormat(const QString&) const override { return {}; }
    QVariant option(const QString&, const QVariant& defaultValue) const override
    {
        return defaultValue;
    }
    void setOption(const QString&, const QVariant&) override {}
    void setStatusText(unsigned, const QString&) override {}
    QWidget* control(const QString&) override { return nullptr; }
    QWidget* control(const QString&, QWidget* widget) override { return widget; }
    QWidget* control(const QString& name, const KV::Control& declaration) override
    {
        controlNames.append(name);
        controls.append(declaration);
        return nullptr;
    }
    void changeControlTranslation(const QString&, const int*) override {}
    KV::Menu* menu(const char*) override { return nullptr; }
    QAction* action(const char*) override { return nullptr; }
    QAction* action(const char* const*, const QString&, const KV::Translator*, unsigned, bool,
                    QObject*, const char*, const char*, bool) override
    {
        return nullptr;
    }
    QAction* editorAction(const QString&, const KV::Translator*, unsigned) override
    {
        return nullptr;
    }
    KV::Workspace* currentWorkspace() const override { return nullptr; }
    KV::Workspace* defaultWorkspace(DefaultWorkspaces) override { return nullptr; }
    KV::ExtraEditor* defaultExtraEditor(DefaultExtraEditors) override { return nullptr; }
    void refreshCurrentEditor() override {}
    void switchEditor(KV::Editor*) override {}
    void switchExtraEditor(KV::ExtraEditor*, unsigned) override {}
    void switchWorkspace(KV::Workspace*) override {}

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
