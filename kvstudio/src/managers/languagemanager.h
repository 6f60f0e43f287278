#pragma once

#include <QList>
#include <QObject>
#include <QString>

class QTranslator;

namespace KVS {

// One interface language: its folder name and what its "info.xml" says.
struct LanguageInfo
{
    QString id;
    QString name;
    QString author;
    QString contact;
};

// The languages of the resource folder's "languages" folder, one sub-folder each with an
// "info.xml" and compiled translations; switches the program to one of them.
class LanguageManager : public QObject
{
    Q_OBJECT

public:
    static LanguageManager* instance();
    ~LanguageManager() override;

    // Rescans the folder and activates the active language again.
    void update();
    // An unknown id leaves the installed translations and clears the active id.
    void setActive(QString id);
    // -1 when no language has that id (letter case counts).
    int find(const QString& id) const;
    // Empty for an index out of range.
    QString id(int index) const;
    void clear();
    void clearTranslators();

    const QList<LanguageInfo*>& languages() const { return m_languages; }
    const QString& active() const { return m_active; }

signals:
    void langChanged();

private:
    LanguageManager();
    void readInfo(const QString& id);

    QList<LanguageInfo*> m_languages;
    QString m_active;
    QList<QTranslator*> m_translators;
};

} // namespace KVS
