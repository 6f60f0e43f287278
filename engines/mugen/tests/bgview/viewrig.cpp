/*
 * Sets up a background view on its own workspace and gives it either a fixture project's
 * background file or a stage built from text. open() and show() both drop the previous content
 * first, hand the view its new file and finish in showDefinition(), which chooses the definition
 * to show. The interface is one object for the whole run, so each rig starts by clearing the texts
 * and options left in it.
 */
#include "bgview/viewrig.h"

#include "background/mbackgroundcontrollers.h"
#include "background/mbackgrounddef.h"
#include "background/mbackgrounds.h"
#include "document/mcodedocument.h"
#include "plugin/mengine.h"
#include "project/mproject.h"

#include "kv/archive/filesystemarchive.h"
#include "kv/code/textcodecs.h"
#include "kv/graphics/timelinewidget.h"
#include "support/kvtest.h"

namespace BgViewTest {

ViewInterface::ViewInterface()
{
    setGlobalInterface(this);
    KV::TextCodecs::initialize();
}

QString ViewInterface::resourcePath() const
{
    return KVTest::sourcePath();
}

ViewInterface& ui()
{
    // Built on the first call, when its constructor also makes it the global interface; later
    // calls return the same object.
    static ViewInterface published;
    return published;
}

ViewRig::ViewRig(bool editable)
    : ui(BgViewTest::ui()), workspace(ui), view(new MBackgroundView(&workspace, editable))
{
    ui.status.clear();
    ui.options.clear();
    view->setStageInfoHolder(&holder);
}

ViewRig::~ViewRig()
{
    // close() still calls the view, so the view is destroyed only after it.
    view->deactivate();
    close();
    view.reset();
}

void ViewRig::close()
{
    view->setCurrentFile(nullptr);
    // open() sets only project, show() only the other two, hence a check before each release.
    if (project)
        project->release();
    if (m_file)
        m_file->release();
    if (m_document)
        m_document->release();
    // Nulled because the destructor and the next load call close() again and must not release
    // twice.
    project = nullptr;
    m_file = nullptr;
    m_document = nullptr;
}

bool ViewRig::open(const QString& fixture, const QString& word)
{
    close();
    project = MEngine::instance(QStringLiteral("mugen"))
                  ->createProjectFromFile(nullptr, *KV::FileSystemArchive::instance(), KVTest::fixturePath(fixture),
                                          nullptr, 0x6);
    if (!project)
        return false;
    view->setCurrentFile(project->file(MProject::BackgroundFile));
    return showDefinition(word);
}

bool ViewRig::show(const QString& text)
{
    close();
    auto* document = new MCodeDocument(MCodeFile::StageFile);
    m_document = document;
    document->setOption(QStringLiteral("highlightCode"), true);
    document->setOption(QStringLiteral("parseCode"), true);
    document->setOption(QStringLiteral("modelCode"), true);
    document->setVersion(0x02000000);
    document->fromString(text);
    m_file = MBackgrounds::create(document);
    view->setCurrentFile(m_file);
    return showDefinition(QString());
}

bool ViewRig::showDefinition(const QString& word)
{
    MBackgrounds* list = backgrounds();
    if (!list || list->definitions().isEmpty())
        return false;
    MBackgroundDef* def = word.isEmpty() ? list->definitions().first() : list->definitions(word);
    if (!def)
        return false;
    list->controllers()->setCurrentType(def->headerWord());
    view->setCurrentDef(def);
    return true;
}

MBackgrounds* ViewRig::backgrounds() const
{
    return view->backgrounds();
}

KV::TimeLineWidget& ViewRig::timeLine() const
{
    return *workspace.timeLine();
}

} // namespace BgViewTest
