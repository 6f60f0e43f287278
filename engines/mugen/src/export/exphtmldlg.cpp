/*
 * Collects the options of an HTML export and runs it. The constructor fills the form from the
 * project: the layouts found on disk, the command table and the picture sizes. Accepting asks for
 * a file name, gathers the widgets through info(), passes the result with the edited commands to
 * the project and shows a warning if the report counts failures. The emulator check box governs
 * the rendering options.
 */
#include "exphtmldlg.h"
#include "ui_exphtmldlg.h"

#include "export/commandslist.h"
#include "groupdialogs/dialogicon.h"

#include "kv/core/interface.h"
#include "kv/core/progressprovider.h"
#include "kv/core/progressstats.h"
#include "kv/widgets/filedialogs.h"

#include <QColorDialog>
#include <QDir>

namespace {

// The slash belongs to each name because info() appends the layout's name directly to the folder.
// With the empty default, the layouts folder itself is searched.
const char* kindFolder(int type)
{
    switch (type) {
    case MProject::Character:
        return "char/";
    case MProject::Stage:
        return "stage/";
    case MProject::Storyboard:
        return "scene/";
    default:
        return "";
    }
}

constexpr int TicksPerSecond = 60;

} // namespace

ExpHtmlDlg::ExpHtmlDlg(QWidget* parent, MProject* project)
    : QDialog(parent), m_form(new Ui_ExpHtmlDlg), m_project(project)
{
    // setupUi also connects the on_ slots by object and signal name, so renaming a widget or slot
    // breaks the connection without a compile error.
    m_form->setupUi(this);
    const KV::Interface* interface = KV::Interface::instance();
    m_layouts = (interface ? interface->resourcePath() : QString()) + QStringLiteral("/engines/mugen/layouts/")
              + QLatin1String(kindFolder(project->type()));
    listLayouts();
    // The table widget is the model's parent and deletes it; setModel alone takes no ownership.
    m_commands = new CommandsList(m_form->cmds, project->exportCommands());
    m_form->cmds->setModel(m_commands);
    // Names and key sequences read whole; the table scrolls sideways where they are long.
    m_form->cmds->resizeColumnsToContents();
    showBackground();
    // For the other kinds the emulator box is ticked and locked, so info() reports useEmulator as
    // true for them.
    if (!project->isChar()) {
        m_form->cmd_lb->hide();
        m_form->cmds->hide();
        m_form->emulator->setChecked(true);
        m_form->emulator->setEnabled(false);
    } else {
        m_form->static_res->hide();
        m_form->fps->setValue(60);
    }
    // Width first, then height: (320, 240) presets both picture sizes to 320 by 240.
    const QPair<qint32, qint32> space = project->localCoord();
    m_form->static_w->setValue(space.first);
    m_form->gif_w->setValue(space.first);
    m_form->static_h->setValue(space.second);
    m_form->gif_h->setValue(space.second);
    // The toggled signal comes only with a change of state, so this direct call puts the options
    // in step even if the box kept its initial state.
    on_emulator_toggled(m_form->emulator->isChecked());
    setDialogIcon(*this, "tool_export_html");
    // The form's size suits the designer's font; a larger one gets the room it needs.
    resize(size().expandedTo(sizeHint()));
}

ExpHtmlDlg::~ExpHtmlDlg()
{
    // The form object just holds pointers; the widgets are children of the dialog and go with it.
    delete m_form;
}

void ExpHtmlDlg::listLayouts()
{
    const QDir folder(m_layouts);
    // Each layout is a subfolder, and info() builds its path from the entry's text, so the entries
    // must stay the exact folder names.
    m_form->lay->addItems(
        folder.entryList(QDir::Dirs | QDir::NoSymLinks | QDir::Readable | QDir::NoDotAndDotDot, QDir::Name));
}

void ExpHtmlDlg::showBackground()
{
    // name() gives the #rrggbb form that style sheets read; white becomes "background-color:
    // #ffffff;".
    m_form->bkgrnd_color->setStyleSheet(QStringLiteral("background-color: %1;").arg(m_background.name()));
}

MProject::HTMLInfo ExpHtmlDlg::info() const
{
    MProject::HTMLInfo info;
    // For a stage and an entry "plain" the path ends in "stage/plain/layout.html".
    info.layout = m_layouts + m_form->lay->currentText() + QStringLiteral("/layout.html");
    info.email = m_form->mail->text();
    info.homepage = m_form->site->text();
    info.title = m_form->title->text();
    // HTML shows a bare line break as a space, so the breaks typed by the user need tags to
    // survive.
    info.text = m_form->text->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("<br/>"));
    info.horizontalLine = m_form->hline->isChecked();
    info.boldNames = m_form->bold->isChecked();
    info.useEmulator = m_form->emulator->isChecked();
    info.sharedPalette = m_form->shared_pal->isChecked();
    info.frameStart = m_form->frame_start->value();
    info.frameRate = m_form->fps->value();
    // A duration of 5 in the form is passed on as 5 * 60 = 300 ticks.
    info.duration = m_form->duration->value() * TicksPerSecond;
    info.background = m_background;
    info.staticSize = QSize(m_form->static_w->value(), m_form->static_h->value());
    info.gifSize = QSize(m_form->gif_w->value(), m_form->gif_h->value());
    return info;
}

void ExpHtmlDlg::on_buttonBox_accepted()
{
    const QString file = KV::getSaveFileName(this, QString(), m_project->option(QStringLiteral("project_path")).toString(),
                                             tr("HyperText Markup Language (*.html)"));
    if (!file.isEmpty()) {
        KV::Interface* interface = KV::Interface::instance();
        // Progress display is optional: without an interface or a provider the export gets a null
        // job.
        KV::ProgressProvider* provider = interface ? interface->progressProvider() : nullptr;
        KV::ProgressStats* job = provider ? provider->create(tr("Exporting HTML..."), false) : nullptr;
        MProject::HTMLReport result;
        m_project->exportToHTML(file, info(), m_commands->commands(), job, &result);
        report(result);
    }
    // Reached after a cancelled file choice too: nothing is exported then, but the dialog closes.
    accept();
}

void ExpHtmlDlg::report(const MProject::HTMLReport& result)
{
    if (result.failures == 0)
        return;
    // The failures are bits. PageFailed decides which sentence leads; with other bits alone the
    // page exists but lacks something.
    const bool written = !(result.failures & MProject::HTMLReport::PageFailed);
    const QString text = (written ? tr("The page was written, but not everything in it:")
                                  : tr("The page was not written:"))
                       + QStringLiteral("\n\n") + result.messages.join(QLatin1Char('\n'));
    KV::Interface::askUser(KV::Interface::Warning, windowTitle(), text, KV::Interface::Ok, KV::Interface::Ok);
}

void ExpHtmlDlg::on_bkgrnd_clicked()
{
    const QColor colour = QColorDialog::getColor(m_background, this, tr("Color"));
    // Cancelling the colour dialog returns an invalid colour, and the previous background stays.
    if (!colour.isValid())
        return;
    m_background = colour;
    showBackground();
}

void ExpHtmlDlg::on_emulator_toggled(bool on)
{
    // Disabled widgets keep their values, so info() still reports them while the box is off, and
    // they return unchanged when it is ticked again.
    QWidget* const options[] = {m_form->bkgrnd, m_form->frame_start, m_form->duration, m_form->fps, m_form->shared_pal,
                                m_form->static_w, m_form->static_h, m_form->gif_w, m_form->gif_h};
    for (QWidget* widget : options)
        widget->setEnabled(on);
}
