#pragma once

#include <QString>
#include <QStringList>

namespace KVS {

// The visual styles of the resource folder's "styles" folder, one sub-folder each with a
// "stylesheet.css" and the images it names, and the one that is the application's style
// sheet.
class StylesheetManager
{
public:
    // Lists the styles of the resource folder.
    StylesheetManager();

    // The one manager, made on first use.
    static StylesheetManager* instance();

    // Lists the style folders, sorted by name.
    void update();
    // Makes the style `name` (exact case) the application's style sheet. Unscaled sizes
    // written as [N] become N pixels at the screen's ratio and relative url() references
    // point into the style's folder. An unknown name or an unreadable sheet changes
    // nothing.
    void apply(const QString& name);

    const QStringList& styles() const { return m_styles; }
    // The style of the last request that named a listed style; empty otherwise.
    const QString& applied() const { return m_applied; }

    // The sheet `text` of the style `name` as it is applied.
    QString prepare(const QString& text, const QString& name) const;

private:
    QString m_path;
    QStringList m_styles;
    QString m_applied;
};

} // namespace KVS
