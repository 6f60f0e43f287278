#pragma once

#include "nodes/mgroup.h"

// The common base of the background element, controller and definition blocks: it keeps
// the header word the parser hands over ("BG", "TitleBG", ...), from which a rewritten
// header takes its keyword.
class MBG : public MGroup
{
public:
    MBG(const QTextBlock& block, KV::CodeNode* preceding, quint32 key, const char* langPrefix,
        quint32 headerForm, int number, const QString& name, const QString& headerWord);
    ~MBG() override;

    const QString& headerWord() const { return m_headerWord; }
    // The header line of a new block: "[word name]", or "[word]" without a name, which
    // "[word ]" would not be.
    static QString newHeader(const QString& word, const QString& name);
    // Writes a copy of the block's own lines at the start of the next block, or at the end
    // of the document; with a name, the copy's header "[form name()]" becomes "[form name]".
    void duplicateAs(const QString& form, const QString& name) const;

    // The parser's refresh: a list of the header word and the rest of the header (a name,
    // a number or a list of both).
    void valueChanged(const QVariant& value) override;

private:
    QString m_headerWord;
};
