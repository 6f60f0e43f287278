#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

class QXmlStreamReader;
class QXmlStreamWriter;

namespace KVS {

// The program's option store: one map from key to value, filled with the built-in
// defaults and read from and written to the per-user "config.xml".
class ConfigManager
{
public:
    // Ordered by key; readers pass their own default for a missing key.
    QMap<QString, QVariant> values;

    // The one store, filled with the defaults on first use.
    static ConfigManager* instance();
    // The per-user settings folder: the first generic configuration location + "/Korvane".
    static QString path();

    void loadDefaults();
    // Defaults, then the file at `filePath` (or the per-user file, or the shipped copy
    // beside the executable). A file that cannot be read falls back to the next one, so a
    // broken per-user file does not lock the user out; every failure adds a text to
    // messages(). False when no file could be read.
    bool load(const QString& filePath);
    // Reads `config` elements from an open reader; true when the reader has no error.
    bool load(QXmlStreamReader* reader);
    // Drops the "mugen_" keys, then replaces the file atomically (the per-user file
    // when `filePath` is empty). False when it cannot be written; `reason`, when given, then
    // says why.
    bool save(const QString& filePath, QString* reason = nullptr);
    // Writes the `configuration` element with every key, "mugen_" keys included.
    bool save(QXmlStreamWriter* writer) const;

    // The texts of the failures of the last path load, for the caller to show once a
    // window can be shown.
    const QStringList& messages() const { return m_messages; }

    // The value as it is written to "config.xml".
    static QString valueText(const QVariant& value);
    // The value a text of "config.xml" stands for: a colour, a rectangle or the text.
    static QVariant textValue(const QString& text);

private:
    ConfigManager();
    // True when the file was opened and read without XML error.
    bool loadFile(const QString& filePath);

    QStringList m_messages;
};

} // namespace KVS
