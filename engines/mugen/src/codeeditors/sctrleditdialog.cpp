/*
 * Hosts a code editor over a document of its own, so the template is edited apart from any open
 * file. Formatting, font and icon come from the interface if there is one, and text() reads the
 * document back whether the dialog was accepted or not.
 */
#include "sctrleditdialog.h"
#include "ui_sctrleditdialog.h"

#include "document/mcodedocument.h"

#include "kv/codeeditor/codeeditor.h"
#include "kv/core/interface.h"

SCtrlEditDialog::SCtrlEditDialog(const QString& text, QWidget* parent)
    : QDialog(parent), m_ui(new Ui_SCtrlEdit), m_document(new MCodeDocument(MCodeFile::StateFile))
{
    m_ui->setupUi(this);
    // The built-in emulator's own version line.
    m_document->setVersion(0x04000000);
    m_document->setSyntaxHighlight(true);
    m_document->setPlainText(text);
    m_editor = new KV::CodeEditor(this);
    m_editor->setGeometry(10, 10, 380, 300);
    if (const KV::Interface* interface = KV::Interface::instance()) {
        m_editor->setSyntaxFormatting(KV::CodeEditor::configuredFormatting(*interface));
        // An unset size converts to 0, which keeps the editor's default font.
        const int size = interface->option(QStringLiteral("font_size"), QVariant()).toInt();
        if (size > 0)
            m_editor->setFont(QFont(interface->option(QStringLiteral("font_name"), QVariant()).toString(), size));
        setWindowIcon(interface->icon(QStringLiteral("st_sctrl_edit")));
    }
    m_editor->setDocument(m_document);
}

SCtrlEditDialog::~SCtrlEditDialog()
{
    // The editor is a child widget, deleted only after this body has run, so it must let go of the
    // document before that is released.
    m_editor->setDocument(nullptr);
    m_document->release();
    delete m_ui;
}

QString SCtrlEditDialog::text() const
{
    return m_document->toPlainText();
}

void SCtrlEditDialog::on_pushButton_2_clicked()
{
    accept();
}

void SCtrlEditDialog::on_pushButton_clicked()
{
    reject();
}
