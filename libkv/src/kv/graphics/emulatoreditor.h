#pragma once

#include "kv/editor/editor.h"

#include <QPoint>

namespace KV {

class Emulator;
class GraphicsWorkspace;

// The page that shows the built-in emulator's picture in the graphics workspace: while it
// is active the workspace draws through the emulator's renderer, without toolbar and
// timeline, and the status bar names the renderer and the mouse position. Subclasses
// supply the object release.
class KV_EXPORT EmulatorEditor : public Editor
{
    Q_OBJECT
public:
    // The workspace is not owned.
    explicit EmulatorEditor(GraphicsWorkspace* workspace);

    QAction* action() const override;
    const char* name() const override;
    unsigned areas() const override;
    void activate() override;
    void deactivate() override;
    void retranslate() override;
    QList<ProjectFile::SearchResult> find(const RegExp& pattern, unsigned flags) override;
    void replace(const QList<ProjectFile::SearchResult>& results, const QString& text) override;

    // Not owned; null detaches. While active, the workspace draws through it at once.
    void setEmulator(Emulator* emulator);

public slots:
    // `pos` in game coordinates.
    void mousePosChanged(QPoint pos);

signals:
    // Repeats every visible() of the editor.
    void enabled(bool on);

protected:
    GraphicsWorkspace* m_workspace;
    Emulator* m_emulator = nullptr;

private:
    void installRenderer();
};

} // namespace KV
