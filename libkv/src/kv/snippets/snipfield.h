#pragma once

#include "kv/kvglobal.h"

#include <QString>

// One field of the snippet editor: its name (the placeholder "@name") and its title.
class KV_EXPORT SnipField
{
public:
    SnipField(const QString& name, const QString& title) : name(name), title(title) {}
    virtual ~SnipField();
    // The type written to the file.
    virtual QString type() const = 0;
    // Attributes written after the type, already escaped; empty for none.
    virtual QString attr() const = 0;

    QString name;
    QString title;
};

// A "string", "int" or "float" field, or a loaded field of a type of its own.
class KV_EXPORT RegularSnipField : public SnipField
{
public:
    RegularSnipField(const QString& name, const QString& title, const QString& type)
        : SnipField(name, title), m_type(type) {}
    QString type() const override { return m_type; }
    QString attr() const override { return QString(); }

private:
    QString m_type;
};

// An "items" field: comma lists of the values and of their shown titles.
class KV_EXPORT ComboSnipField : public SnipField
{
public:
    ComboSnipField(const QString& name, const QString& title, const QString& values, const QString& titles)
        : SnipField(name, title), values(values), titles(titles) {}
    QString type() const override { return QStringLiteral("items"); }
    QString attr() const override;

    QString values;
    QString titles;
};

// Text for XML: "&", "<", ">" (and in an attribute value the double quote) as references,
// everything else unchanged.
KV_EXPORT QString escapedXml(const QString& text, bool attribute);
