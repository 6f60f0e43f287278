/*
 * Gathers the project templates the script manager lists for each engine into tabs of icons, and
 * turns the selected icon back into a script path. The constructor stores the engine and the
 * script on each item it creates; getScript() rebuilds the path from these two values, so no
 * separate table is kept.
 */
#include "projdlg.h"

#include "ui_projdlg.h"

#include "managers/scripting/scriptmanager.h"
#include "shell/application.h"
#include "shell/eengine.h"

#include "kv/core/interface.h"
#include "kv/engineapi/engine.h"

#include <QListWidget>
#include <QMap>
#include <QVBoxLayout>

namespace {

// Item data roles: the engine's pointer as decimal text, and the script's path below the project
// folder. getScript() reads both back.
constexpr int engineRole = 4;
constexpr int scriptRole = 5;

const QString projectCategory = QStringLiteral("project");

// The list becomes a child of the page, which is how getScript() finds it again from the current
// tab.
QListWidget* makeList(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    auto* list = new QListWidget(page);
    list->setViewMode(QListView::IconMode);
    list->setResizeMode(QListView::Adjust);
    list->setIconSize(QSize(64, 64));
    list->setUniformItemSizes(true);
    list->setWordWrap(true);
    list->setSpacing(8);
    layout->addWidget(list);
    return list;
}

// The resource folder of an engine relative to the program's, with its "/"; empty for the
// program's own templates.
QString engineFolder(const KV::Engine* engine)
{
    const EEngine* wrapper = engine ? EEngine::fromEngine(engine) : nullptr;
    return wrapper ? QStringLiteral("engines/") + wrapper->name() + QLatin1Char('/') : QString();
}

} // namespace

ProjDlg::ProjDlg(QWidget* parent) : QDialog(parent), m_ui(new Ui_ProjDlg)
{
    m_ui->setupUi(this);
    if (const KV::Interface* application = KV::Interface::instance())
        setWindowIcon(application->icon(QStringLiteral("file_new")));
    const KVS::ScriptManager* scripts = KVS::ScriptManager::instance();
    const QMap<KV::Engine*, QStringList> lists = scripts->scriptList(projectCategory);
    QMap<QString, QListWidget*> groups;
    for (auto list = lists.cbegin(); list != lists.cend(); ++list) {
        KV::Engine* engine = list.key();
        for (const QString& script : list.value()) {
            // For "basic/window" the tab is "basic" and the item "window"; a script without a "/"
            // gives the same word for both.
            const QStringList parts = script.split(QLatin1Char('/'));
            const QString group = parts.first();
            QString text = scripts->trText(parts.last(), projectCategory + QLatin1Char('/') + script);
            if (engine)
                text += QStringLiteral(" (%1)").arg(engine->queryString(KV::Engine::EngineName, 0));
            // A reference into the map: a new group yields null here, and assigning through it
            // stores the list for later scripts of the group, whichever engine they come from.
            QListWidget*& items = groups[group];
            if (!items) {
                auto* page = new QWidget(m_ui->tabs);
                items = makeList(page);
                m_ui->tabs->addTab(page, scripts->trText(group, projectCategory));
            }
            const QString picture = Application::resourceFolder() + QLatin1Char('/') + engineFolder(engine)
                                    + QStringLiteral("scripts/project/") + script + QStringLiteral(".png");
            auto* item = new QListWidgetItem(QIcon(picture), text, items);
            // getScript() casts this number back to a pointer, so the engine must outlive the
            // dialog.
            item->setData(engineRole, QString::number(quintptr(engine)));
            item->setData(scriptRole, script);
        }
    }
}

ProjDlg::~ProjDlg()
{
    delete m_ui;
}

QString ProjDlg::getScript() const
{
    if (m_ui->tabs->count() == 0)
        return QString();
    auto* list = m_ui->tabs->currentWidget() ? m_ui->tabs->currentWidget()->findChild<QListWidget*>() : nullptr;
    const QList<QListWidgetItem*> selected = list ? list->selectedItems() : QList<QListWidgetItem*>();
    if (selected.isEmpty())
        return QString();
    const QListWidgetItem* item = selected.first();
    const auto* engine = reinterpret_cast<const KV::Engine*>(quintptr(item->data(engineRole).toString().toULongLong()));
    // Engine "x" and script "a/b" give "engines/x/scripts/project/a/b"; with a null engine the
    // path starts at "scripts/".
    return engineFolder(engine) + QStringLiteral("scripts/project/") + item->data(scriptRole).toString();
}
