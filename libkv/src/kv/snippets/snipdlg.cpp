/*
 * Edits one snippet as two pieces of state, the text in the code editor and the rows of the field
 * model, and turns them back into XML on demand. The constructor fills both, from a file or from
 * plain text, and only then listens for changes, so the modified flag stands for edits made
 * afterwards. Saving, previewing and the translation export start from toString(), so they work on
 * the current state and not on the file. Closing goes through reject(), which relies on the save
 * handler clearing the flag only after a successful write.
 */
#include "snipdlg.h"

#include "ui_snipdlg.h"

#include "kv/snippets/snipfield.h"
#include "kv/snippets/snipfielddlg.h"
#include "kv/snippets/snippetmanager.h"
#include "kv/archive/filesystemarchive.h"
#include "kv/code/codedocument.h"
#include "kv/core/interface.h"
#include "kv/engineapi/engine.h"
#include "kv/widgets/filedialogs.h"

#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QXmlStreamReader>

namespace {

// The state and constants file kind of the engines.
const int s_stateFile = 4;

} // namespace

// Without an interface the dialog has no parent, no engine document and no icon, and edits the
// code as plain text.
SnipDlg::SnipDlg(const KV::Interface* iface, const QString& text)
    : QDialog(iface ? iface->mainWindow() : nullptr), ui(new Ui_SnipDlg), m_iface(iface)
{
    ui->setupUi(this);
    ui->snipFields->setModel(&m_fields);
    adjustSize();
    if (KV::Engine* engine = iface ? iface->currentEngine() : nullptr) {
        m_document = engine->createFile(s_stateFile, iface->currentProject());
        if (auto* code = dynamic_cast<KV::CodeDocument*>(m_document))
            ui->snipEdit->setDocument(code);
    }
    // The engine's document has to be attached by now, because setPlainText() fills whichever
    // document the editor holds.
    if (QFileInfo(text).isFile())
        load(text);
    else
        ui->snipEdit->setPlainText(text);
    // Connected after the initial fill, so loading does not count as a change.
    connect(ui->snipEdit, &QPlainTextEdit::textChanged, this, &SnipDlg::setModified);
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(&m_fields, signal, this, &SnipDlg::setModified);
    connect(&m_fields, &QAbstractItemModel::rowsMoved, this, &SnipDlg::setModified);
    m_modified = false;
    if (iface)
        setWindowIcon(iface->icon(QStringLiteral("code_snippet_insert")));
}

SnipDlg::~SnipDlg()
{
    // The view must not outlive its document's release.
    ui->snipEdit->setDocument(nullptr);
    if (m_document)
        m_document->release();
    delete ui;
}

void SnipDlg::load(const QString& path)
{
    m_path = path;
    m_name = QFileInfo(path).completeBaseName();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QXmlStreamReader reader(&file);
    reader.setNamespaceProcessing(false);
    // atEnd() is also true after a parse error, so malformed input ends the loop.
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (reader.name() == QLatin1String("field")) {
            const QXmlStreamAttributes a = reader.attributes();
            QString type = a.value(QLatin1String("type")).toString();
            // A missing type counts as string, as in the expansion, and is written out explicitly
            // on the next save.
            if (type.isEmpty())
                type = QStringLiteral("string");
            const QString name = a.value(QLatin1String("name")).toString();
            const QString title = a.value(QLatin1String("title")).toString();
            // Types other than items are kept by name, so an unfamiliar one survives a load and
            // save.
            if (type == QLatin1String("items"))
                m_fields.add(new ComboSnipField(name, title, a.value(QLatin1String("value")).toString(),
                                                a.value(QLatin1String("value_title")).toString()));
            else
                m_fields.add(new RegularSnipField(name, title, type));
        } else if (reader.name() == QLatin1String("code")) {
            // A child element inside the code is an error here; the break leaves it for the report
            // after the loop.
            const QString code = reader.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
            if (reader.hasError())
                break;
            ui->snipEdit->setPlainText(SnippetManager::codeLines(code));
        }
    }
    if (reader.hasError() && m_iface)
        QMessageBox::critical(m_iface->mainWindow(), m_iface->trText(0),
                              m_iface->trText(1).arg(reader.errorString()).arg(reader.lineNumber()).arg(reader.columnNumber()),
                              QMessageBox::Ok);
}

QString SnipDlg::toString() const
{
    const QString crlf = QStringLiteral("\r\n");
    QString out = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<snippet>") + crlf + crlf;
    for (int row = 0; row < m_fields.rowCount(); ++row) {
        const SnipField* f = m_fields.at(unsigned(row));
        const QString attr = f->attr();
        // The multi-argument arg() substitutes in one pass, so a %2 typed into a name stays
        // literal.
        out += QStringLiteral("\t<field name=\"%1\" title=\"%2\" type=\"%3\"")
                   .arg(escapedXml(f->name, true), escapedXml(f->title, true), escapedXml(f->type(), true))
            + (attr.isEmpty() ? QStringLiteral(" />") : QLatin1Char(' ') + attr + QStringLiteral("/>")) + crlf;
    }
    out += crlf + QStringLiteral("\t<code>") + crlf;
    // Empty lines are skipped: a, blank, b becomes two lines. The tabs are layout only, as
    // codeLines() trims each line on reading.
    for (const QString& line : ui->snipEdit->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        out += QStringLiteral("\t\t") + escapedXml(line, false) + crlf;
    return out + QStringLiteral("\t</code>") + crlf + crlf + QStringLiteral("</snippet>");
}

bool SnipDlg::write(const QString& path, const QString& text)
{
    KV::FileSystemArchive* archive = KV::FileSystemArchive::instance();
    QIODevice* device = archive->openFile(path, QIODevice::WriteOnly);
    const QByteArray bytes = text.toUtf8();
    bool written = device && device->write(bytes) == bytes.size();
    // closeFile() stands first so that it runs even after a short write; its result counts as much
    // as the write's.
    if (device)
        written = archive->closeFile(device) && written;
    if (!written)
        QMessageBox::critical(this, windowTitle(), tr("The file %1 could not be written.").arg(path));
    return written;
}

void SnipDlg::on_saveBut_clicked()
{
    // A new snippet's path is asked at every save.
    const QString target = m_path.isEmpty() ? KV::getSaveFileName(this, tr("Save code snippet"), QString(),
                                                                   tr("Extensible Markup Language (*.xml)"))
                                            : m_path;
    // A cancelled file dialog gives an empty target; then, as after a failed write, the flag stays
    // set, which reject() checks.
    if (!target.isEmpty() && write(target, toString()))
        m_modified = false;
}

void SnipDlg::on_previewBut_clicked()
{
    if (m_iface)
        SnippetManager::instance()->snippet(*m_iface, toString(), m_name);
}

void SnipDlg::on_saveTSBut_clicked()
{
    if (!m_iface)
        return;
    const QString target =
        KV::getSaveFileName(this, tr("Save for translation"), QString(), tr("Qt translation sources (*.ts)"));
    if (!target.isEmpty())
        write(target, SnippetManager::instance()->genTS(*m_iface, toString(), m_name));
}

int SnipDlg::selectedRow() const
{
    const QModelIndexList rows = ui->snipFields->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void SnipDlg::selectRow(int row)
{
    ui->snipFields->setCurrentIndex(m_fields.index(row));
}

void SnipDlg::on_insertBut_clicked()
{
    // With no selection, -1 turns into the largest unsigned value, at() returns null and nothing
    // is inserted.
    if (const SnipField* field = m_fields.at(unsigned(selectedRow())))
        ui->snipEdit->insertPlainText(QLatin1Char('@') + field->name);
}

void SnipDlg::on_add_clicked()
{
    // exec() runs a nested event loop in which the dialog may be destroyed along with its parent;
    // the QPointer then reads null, the model is not touched and the delete does nothing.
    QPointer<SnipFieldDlg> dialog = new SnipFieldDlg(this);
    if (dialog->exec() == QDialog::Accepted && dialog)
        m_fields.add(dialog->getField());
    delete dialog.data();
}

void SnipDlg::on_del_clicked()
{
    const int row = selectedRow();
    if (row >= 0)
        m_fields.remove(unsigned(row));
}

void SnipDlg::on_up_clicked()
{
    const int row = selectedRow();
    // Covers both no selection (-1) and the top row (0).
    if (row <= 0)
        return;
    m_fields.move(unsigned(row), unsigned(row - 1));
    selectRow(row - 1);
}

void SnipDlg::on_down_clicked()
{
    const int row = selectedRow();
    // With three rows, row 2 is the last: 2 + 1 >= 3 stops it.
    if (row < 0 || row + 1 >= m_fields.rowCount())
        return;
    m_fields.move(unsigned(row), unsigned(row + 1));
    selectRow(row + 1);
}

// QDialog routes Escape and the window's close button here too.
void SnipDlg::reject()
{
    if (m_modified) {
        const auto answer = QMessageBox::question(this, windowTitle(), tr("The snippet has unsaved changes. Save them?"),
                                                  QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                                                  QMessageBox::Save);
        if (answer == QMessageBox::Cancel)
            return;
        if (answer == QMessageBox::Save) {
            on_saveBut_clicked();
            // Still modified means the file dialog was cancelled or the write failed, so the
            // dialog stays open with the edits.
            if (m_modified)
                return;
        }
    }
    QDialog::reject();
}
