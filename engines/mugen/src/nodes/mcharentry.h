#pragma once

#include "mugenglobal.h"

#include "kv/code/valuecode.h"

#include <QMetaType>
#include <QString>

// One line of the "Characters" block of a select file: the character, its stage and its
// options as a record. The setters rewrite the line; the record follows when the parser
// refreshes the node. Abstract: a concrete entry names keywords and renames itself.
class MCharEntry : public KV::ValueCode
{
public:
    struct Properties
    {
        QString character;
        QString stage;
        QString music;
        int order = 0;
        int boss = 0;
        bool includeStage = false;
    };

    MCharEntry(const QTextBlock& line, KV::CodeNode* preceding, const Properties& properties,
               bool enabled);

    bool isEnabled() const { return m_enabled; }
    // The node's record; a record built without values when the value holds none.
    Properties properties() const;

    // The line's text form: the options in a fixed order, defaults left out. Line breaks
    // in the texts become spaces, so that the entry stays one line.
    static QString propertiesToString(const Properties& properties);
    QString asString() const override;

    // Rewrites the line with the record (one edit, the line's comment kept).
    void setProperties(const Properties& properties);
    void setCharacter(const QString& character);
    void setStage(const QString& stage);
    void setMusic(const QString& music);
    void setOrder(int order);
    void setBoss(int boss);
    void setIncludeStage(bool includeStage);
    // Comments the line out or back in when that differs from the line's state.
    void setEnabled(bool enabled);

    // The parser's refresh: [key word, record pointer, record, enabled (optional)].
    void valueChanged(const QVariant& refresh) override;

private:
    bool m_enabled;
};

Q_DECLARE_METATYPE(MCharEntry::Properties)
