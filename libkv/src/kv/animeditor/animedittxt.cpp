/*
 * Shows one animation's text in a code editor inside a dialog and emits it when the user applies
 * it. The constructor has the current engine create an animations file, keeps only that file's
 * document and attaches an editor to it. The dialog holds its own reference to the document from
 * then until the destructor. Without a document the text methods do nothing or return an empty
 * string.
 */
#include "animedittxt.h"

#include "ui_animedittxt.h"

#include "kv/code/animations.h"
#include "kv/code/codedocument.h"
#include "kv/codeeditor/codeeditor.h"
#include "kv/core/interface.h"
#include "kv/engineapi/engine.h"
#include "kv/project/project.h"

#include <QTextCharFormat>

namespace {

QFont editorFont(const KV::Interface& iface)
{
    QFont font(iface.option(QStringLiteral("font_name"), QVariant()).toString(),
               iface.option(QStringLiteral("font_size"), QVariant()).toInt());
    font.setFixedPitch(true);
    font.setStyleHint(QFont::Monospace, QFont::PreferDefault);
    const QTextCharFormat foreground = iface.textFormat(QStringLiteral("foreground"));
    // The weight is taken from the format only if it was set there; otherwise the font is of
    // normal weight.
    font.setWeight(foreground.hasProperty(QTextFormat::FontWeight) ? foreground.fontWeight() : QFont::Normal);
    font.setItalic(foreground.fontItalic());
    return font;
}

} // namespace

AnimEditTxt::AnimEditTxt(QWidget* parent, KV::Interface* iface, const QFont& font)
    : QDialog(parent), ui(new Ui_AnimEditTxt)
{
    ui->setupUi(this);
    if (KV::Interface* published = KV::Interface::instance())
        setWindowIcon(published->icon(QStringLiteral("anim_editcode")));
    KV::Engine* engine = iface ? iface->currentEngine() : nullptr;
    KV::ProjectFile* file = engine ? engine->createFile(KV::Project::Animations, nullptr) : nullptr;
    // The cast gives null for a null file as well as for another file type, and the dialog then
    // stays without a document.
    if (auto* animations = dynamic_cast<KV::Animations*>(file)) {
        m_document = animations->document();
        m_document->setDefaultFont(font);
        m_document->setSyntaxHighlight(true);
        // This reference must be taken before the file is released below, or the document could go
        // away with its file.
        m_document->addRef();
    }
    if (file)
        file->release();
    if (!m_document)
        return;
    m_editor = new KV::CodeEditor(this);
    // Dereferencing iface is valid here: a document exists only if an engine was obtained through
    // it.
    m_editor->setFont(editorFont(*iface));
    m_editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_editor->setDocument(m_document);
    ui->verticalLayout->insertWidget(0, m_editor);
    reconfig(iface);
}

AnimEditTxt::~AnimEditTxt()
{
    // The editor is a child widget, destroyed by the base class after this body ends. It is
    // detached first so that it does not outlive the document it shows.
    if (m_editor)
        m_editor->setDocument(nullptr);
    if (m_document)
        m_document->release();
    delete ui;
}

void AnimEditTxt::setText(const QString& text, unsigned int version)
{
    if (!m_document)
        return;
    // The version is set before the text, so that it already applies when fromString takes the
    // text in.
    m_document->setVersion(version);
    m_document->fromString(text);
}

void AnimEditTxt::setDocumentFont(const QFont& font)
{
    if (m_document)
        m_document->setDefaultFont(font);
}

void AnimEditTxt::reconfig(KV::Interface* iface)
{
    if (!m_editor || !iface)
        return;
    KV::CodeEditor::SyntaxFormatting formatting;
    formatting.lineNumbers = iface->option(QStringLiteral("code_line_numbers"), QVariant()).toBool();
    formatting.highlightLine = iface->option(QStringLiteral("code_highlight_line"), QVariant()).toBool();
    formatting.highlightBlocks = false;
    formatting.foldingMarkers = false;
    formatting.parenMatching = false;
    formatting.lineColor = iface->color(QStringLiteral("line"));
    formatting.blockRangeColor = iface->color(QStringLiteral("block_range"));
    formatting.parenRangeFormat.setBackground(iface->color(QStringLiteral("paren_range")));
    formatting.parenFormat = iface->textFormat(QStringLiteral("paren"));
    m_editor->setSyntaxFormatting(formatting);
}

void AnimEditTxt::retranslate()
{
    ui->retranslateUi(this);
}

QString AnimEditTxt::text() const
{
    return m_document ? m_document->toPlainText() : QString();
}

void AnimEditTxt::on_pushButton_2_clicked()
{
    // setupUi connects this slot and the next by their names, so renaming a button or slot breaks
    // the link. Applying leaves the dialog open.
    if (m_document)
        emit updateFromText(m_document->toPlainText());
}

void AnimEditTxt::on_pushButton_clicked()
{
    // Closes without emitting the text. The rejected signal that follows is what the animation
    // editor uses to store the window's geometry.
    reject();
}
