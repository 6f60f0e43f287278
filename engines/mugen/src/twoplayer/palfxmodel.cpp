/*
 * Lists a folder's template files as rows of a view, read once on construction. Each row keeps the
 * untranslated file name, which name() returns for building a path, while data() looks up its
 * translation for display.
 */
#include "palfxmodel.h"

#include <QDir>
#include <QFileInfo>

PalFXModel::PalFXModel(QObject* parent, const QString& folder) : QAbstractListModel(parent)
{
    // The shipped templates' names, for the text tables; tr() finds them by file name.
    static const struct {
        const char* source;
        const char* comment;
    } shipped[] = {
        QT_TRANSLATE_NOOP3("PalFXModel", "Blue - Violet - Crimson Burn", "PalFX"),
        QT_TRANSLATE_NOOP3("PalFXModel", "Shock (bluish)", "PalFX"),
        QT_TRANSLATE_NOOP3("PalFXModel", "Shock (Black & White)", "PalFX"),
        QT_TRANSLATE_NOOP3("PalFXModel", "Dust - Gray Burn", "PalFX"),
        QT_TRANSLATE_NOOP3("PalFXModel", "Evil (purple)", "PalFX"),
        QT_TRANSLATE_NOOP3("PalFXModel", "Evil (red)", "PalFX"),
        QT_TRANSLATE_NOOP3("PalFXModel", "Fire", "PalFX"),
        QT_TRANSLATE_NOOP3("PalFXModel", "Ice", "PalFX"),
        QT_TRANSLATE_NOOP3("PalFXModel", "Red - Blood Burn", "PalFX"),
        QT_TRANSLATE_NOOP3("PalFXModel", "Poison (purple)", "PalFX"),
        QT_TRANSLATE_NOOP3("PalFXModel", "Poison (green)", "PalFX"),
        QT_TRANSLATE_NOOP3("PalFXModel", "Yellow - Orange Burn", "PalFX"),
    };
    // The table is there for the translation tools to collect; at run time data() looks the names
    // up by itself, with the same "PalFX" comment, which has to match.
    Q_UNUSED(shipped);
    // Sorted by name, without subfolders or links. The extension isn't checked, and
    // completeBaseName() cuts just the last one: "a.b.xml" becomes "a.b".
    const QFileInfoList files =
        QDir(folder).entryInfoList(QDir::Files | QDir::NoSymLinks | QDir::Readable, QDir::Name);
    for (const QFileInfo& file : files)
        m_names << file.completeBaseName();
}

int PalFXModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: rows have no children.
    return parent.isValid() ? 0 : m_names.size();
}

QVariant PalFXModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_names.size())
        return QVariant();
    const QByteArray source = m_names.at(index.row()).toUtf8();
    // Without a translation, tr() returns the source text, so an added template appears under its
    // file name.
    return tr(source.constData(), "PalFX");
}

QString PalFXModel::name(int row) const
{
    return m_names.value(row);
}
