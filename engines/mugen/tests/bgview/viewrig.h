#pragma once

// A background view over a fixture project in the shared graphics pane, with the stage info
// listener the background editor gives it and a published interface that keeps the status
// texts, options and the workspace shown.

#include "background/mstageinfolistener.h"
#include "bgview/mbackgroundview.h"

#include "kv/graphics/graphicsworkspace.h"
#include "support/workspaceinterface.h"

#include <memory>

class MBackgroundDef;
class MBackgrounds;

namespace KV {
class Project;
class TimeLineWidget;
} // namespace KV

namespace BgViewTest {

class ViewInterface : public WorkspaceInterface
{
public:
    ViewInterface();
    QString resourcePath() const override;
    void switchWorkspace(KV::Workspace* workspace) override { shown = workspace; }

    KV::Workspace* shown = nullptr;
};

// The interface of the whole run, published on first use; a new rig clears its status
// texts and options.
ViewInterface& ui();

class ViewRig
{
public:
    explicit ViewRig(bool editable = true);
    ~ViewRig();
    ViewRig(const ViewRig&) = delete;
    ViewRig& operator=(const ViewRig&) = delete;

    // Opens the project of a fixture definition and shows the background definition of
    // the header word `word` (the first one when empty) with its controllers.
    bool open(const QString& fixture, const QString& word = QString());
    // Shows the backgrounds of a text stage that belongs to no project.
    bool show(const QString& text);

    MBackgrounds* backgrounds() const;
    MBackgroundDef* definition() const { return view->definition(); }
    KV::TimeLineWidget& timeLine() const;
    MGraphicsRenderer& renderer() const { return *view->graphicsRenderer(); }

    ViewInterface& ui;
    KV::GraphicsWorkspace workspace;
    MStageInfoListener holder;
    std::unique_ptr<MBackgroundView> view;
    KV::Project* project = nullptr;

private:
    bool showDefinition(const QString& word);
    void close();

    KV::CodeDocument* m_document = nullptr;
    KV::ProjectFile* m_file = nullptr;
};

} // namespace BgViewTest
