#pragma once

// The state editor's two-character tools over fixture characters: an interface with the
// open projects (the first is the current one), its resource folder and the program's two
// XML texts, and stand-ins of the sprite and animation editors whose switch actions tell
// whether the project has such files.

#include "support/editorinterface.h"

#include "kv/editor/editor.h"

#include <QAction>

class QDialog;
class TwoPlayerView;

namespace KV {
class Animations;
class AnimationCode;
class Project;
} // namespace KV

namespace TwoPlayerTest {

class EditorStandIn : public KV::Editor
{
public:
    explicit EditorStandIn(const char* name) : m_name(name) {}
    QAction* action() const override { return const_cast<QAction*>(&switcher); }
    const char* name() const override { return m_name; }
    unsigned areas() const override { return 0; }
    void retranslate() override {}
    QList<KV::ProjectFile::SearchResult> find(const KV::RegExp&, unsigned) override { return {}; }
    void replace(const QList<KV::ProjectFile::SearchResult>&, const QString&) override {}
    void release() override {}

    QAction switcher;

private:
    const char* m_name;
};

class ToolInterface : public AnimEditorTest::EditorInterface
{
public:
    ToolInterface();
    ~ToolInterface() override;
    QString resourcePath() const override { return resources; }
    QString trText(unsigned id) const override;

    // Opens a character below the content fixtures as the next open project.
    KV::Project* open(const QString& definition);
    // Shows or hides the stand-ins' switch actions.
    void setFiles(bool sprites, bool animations);

    QString resources;
    EditorStandIn sprites{"sprites"};
    EditorStandIn animations{"animations"};
};

// Appends an action of frames with these times (sprite 0,0 each) to the list; its row.
int addAction(KV::Animations& list, int number, std::initializer_list<int> times);
// The times of the action's frames.
QList<int> times(const KV::AnimationCode& animation);
// Shows the dialog and expects the players drawn in its preview; a picture of it is left as
// `shot` for people to look at.
void expectPlayersShown(QDialog& dialog, TwoPlayerView& view, const QString& shot);

} // namespace TwoPlayerTest
