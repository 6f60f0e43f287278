#pragma once

#include <QAbstractListModel>
#include <QColor>
#include <QMap>
#include <QStringList>

namespace KVS {

// The process-wide colour set: 20 named roles (syntax colours, highlights, the graphic
// workspace's background, contact boxes, the waveform), each a colour with bold and
// italic flags for text. Sets are XML files of the resource folder's "colorsets" folder;
// the manager is also the 20-row table the options dialog edits.
class ColorManager : public QAbstractListModel
{
    Q_OBJECT

public:
    struct Color
    {
        QColor color = QColor(Qt::black);
        bool bold = false;
        bool italic = false;
    };

    static constexpr int roleCount = 20;

    // Sets live in `folder` + name + ".xml".
    explicit ColorManager(const QString& folder);

    // The manager of the resource folder's sets, made on first use.
    static ColorManager* instance();

    // Rebuilds the set names: the translated "Custom" first, then every readable file's
    // base name in name order, a file named "Custom" left out.
    void update();
    // Reads set `name`; without `force` the current set is not read again. False when the
    // file cannot be read or holds an XML error; after an error (reported in a box) the
    // roles read before it stay.
    bool load(const QString& name, bool force);
    // Writes every role as set `name`; with `makeCurrent` the set becomes the current one
    // and the names are rebuilt. False when the file cannot be written.
    bool save(const QString& name, bool makeCurrent);

    // The role name of a row, null outside 0 to 19.
    static QString name(int row);
    // The entry of a role; black, not bold, not italic when the set lacks it.
    Color entry(const QString& role) const { return m_colors.value(role); }

    QMap<QString, Color>& colors() { return m_colors; }
    const QStringList& setNames() const { return m_setNames; }
    const QString& currentName() const { return m_current; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QString m_folder;
    QMap<QString, Color> m_colors;
    QStringList m_setNames;
    QString m_current;
};

// White for dark colours, black for light ones.
QColor inverseColor(const QColor& color);

} // namespace KVS
