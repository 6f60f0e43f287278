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

    // The block's own lines changed: what they say is read again when next asked, so that
    // a file read line by line reads each block once, not once a line.
    void insertChild(KV::CodeNode* node, unsigned int row) override;
    void valueAdded(MValue* value) override;
    void removeChild(KV::CodeNode* node) override;
    void childChanged(KV::CodeNode* node) override;

protected:
    // Reads the lines into the block's fields (readLines) when they changed since the last
    // read.
    void refreshLines() const;

private:
    // What the block's lines say, into its fields.
    virtual void readLines() const {}

    QString m_headerWord;
    mutable bool m_linesRead = false;
};
