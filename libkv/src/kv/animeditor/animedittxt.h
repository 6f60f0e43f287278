#pragma once

#include "kv/kvglobal.h"

#include <QDialog>

class Ui_AnimEditTxt;

namespace KV {
class CodeDocument;
class CodeEditor;
class Interface;
} // namespace KV

// The modeless window in which the current animation's text is edited and applied back.
// Without an engine that makes animation files it has no editor and does nothing.
class KV_EXPORT AnimEditTxt : public QDialog
{
    Q_OBJECT
public:
    AnimEditTxt(QWidget* parent, KV::Interface* iface, const QFont& font);
    ~AnimEditTxt() override;

    void setText(const QString& text, unsigned int version);
    // The default font of the text's document.
    void setDocumentFont(const QFont& font);
    // The code editor options of the interface.
    void reconfig(KV::Interface* iface);
    void retranslate();
    // The text shown; empty without a document.
    QString text() const;

signals:
    void updateFromText(const QString& text);

private slots:
    void on_pushButton_2_clicked();
    void on_pushButton_clicked();

private:
    Ui_AnimEditTxt* ui;
    KV::CodeEditor* m_editor = nullptr;
    KV::CodeDocument* m_document = nullptr;
};
