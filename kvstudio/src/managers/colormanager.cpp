/*
 * Keeps a map from role name to colour and font flags, fills it from an XML set file and writes it
 * back. A fixed table gives the row order, the XML names and the labels; the map is ordered by
 * name instead, so data() goes from row to role name to map entry. save() writes whatever the map
 * holds at that moment, edits made through colors() included. The constructor gathers the set
 * names but loads no set, so the map starts empty.
 */
#include "colormanager.h"

#include "shell/application.h"
#include "shell/translation.h"

#include "kv/archive/filesystemarchive.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace KVS {

namespace {

struct Role
{
    const char* name;
    const char* label;
};

// The array index is the table row, so moving an entry also shifts the limits in isTextRole(),
// which are plain row numbers. QT_TRANSLATE_NOOP only marks a label for extraction; the
// translation happens when data() runs.
const Role roles[ColorManager::roleCount] = {
    {"background", QT_TRANSLATE_NOOP("KVS::ColorManager", "Text background")},
    {"foreground", QT_TRANSLATE_NOOP("KVS::ColorManager", "Text foreground")},
    {"comment", QT_TRANSLATE_NOOP("KVS::ColorManager", "Comments")},
    {"block", QT_TRANSLATE_NOOP("KVS::ColorManager", "Block header")},
    {"number", QT_TRANSLATE_NOOP("KVS::ColorManager", "Number")},
    {"string", QT_TRANSLATE_NOOP("KVS::ColorManager", "String")},
    {"keyword", QT_TRANSLATE_NOOP("KVS::ColorManager", "Keyword")},
    {"keyword_value", QT_TRANSLATE_NOOP("KVS::ColorManager", "Value keyword")},
    {"block_type", QT_TRANSLATE_NOOP("KVS::ColorManager", "Block type")},
    {"function", QT_TRANSLATE_NOOP("KVS::ColorManager", "Function")},
    {"const", QT_TRANSLATE_NOOP("KVS::ColorManager", "Constant")},
    {"paren", QT_TRANSLATE_NOOP("KVS::ColorManager", "Matched parenthesis")},
    {"paren_range", QT_TRANSLATE_NOOP("KVS::ColorManager", "Matched parenthesis range")},
    {"block_range", QT_TRANSLATE_NOOP("KVS::ColorManager", "Block range")},
    {"line", QT_TRANSLATE_NOOP("KVS::ColorManager", "Line highlight")},
    {"back_start", QT_TRANSLATE_NOOP("KVS::ColorManager", "Background start (graphic workspace)")},
    {"back_end", QT_TRANSLATE_NOOP("KVS::ColorManager", "Background end (graphic workspace)")},
    {"attackbox", QT_TRANSLATE_NOOP("KVS::ColorManager", "Attack contact box")},
    {"collisionbox", QT_TRANSLATE_NOOP("KVS::ColorManager", "Collision contact box")},
    {"sound_wave", QT_TRANSLATE_NOOP("KVS::ColorManager", "Waveform")},
};

const QString customName = QStringLiteral("Custom");

// Rows 1 to 11 colour text; the others fill areas.
bool isTextRole(int row)
{
    return row >= 1 && row <= 11;
}

// Highlights carry no font flags.
bool hasFontFlags(const QString& role)
{
    // Tests for a part of the name: of the roles in the table, "line", "paren_range" and
    // "block_range" are the ones for which save() writes no bold or italic.
    return !role.contains(QLatin1String("line")) && !role.contains(QLatin1String("_range"));
}

} // namespace

ColorManager::ColorManager(const QString& folder) : m_folder(folder)
{
    update();
}

ColorManager* ColorManager::instance()
{
    static ColorManager manager(Application::resourceFolder() + QStringLiteral("/colorsets/"));
    return &manager;
}

void ColorManager::update()
{
    // The translated entry is fixed at this call; after a language change it keeps the old text
    // until update() runs again.
    m_setNames = QStringList{tr("Custom")};
    const QFileInfoList files = QDir(m_folder).entryInfoList(QDir::Files | QDir::Readable, QDir::Name);
    for (const QFileInfo& file : files) {
        if (file.completeBaseName() != customName)
            m_setNames << file.completeBaseName();
    }
}

bool ColorManager::load(const QString& name, bool force)
{
    // Only the name is compared: edits made through colors() do not count as a change, so getting
    // the file's values back needs `force`.
    if (!force && name == m_current)
        return false;
    QFile file(m_folder + name + QStringLiteral(".xml"));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Cleared only once the file is open, so a missing file leaves the present colours alone.
    m_colors.clear();
    // Three groups of one to three digits and nothing else: "255,128,0" matches, "255, 128, 0" and
    // "#ff8000" do not. An element that fails is skipped, which leaves its role to the default of
    // entry().
    static const QRegularExpression value(QStringLiteral("^(\\d{1,3})\\,(\\d{1,3})\\,(\\d{1,3})$"));
    QXmlStreamReader reader(&file);
    reader.setNamespaceProcessing(false);
    while (!reader.atEnd() && !reader.hasError()) {
        if (reader.readNext() != QXmlStreamReader::StartElement || reader.name() != QLatin1String("color"))
            continue;
        const QXmlStreamAttributes attributes = reader.attributes();
        const QRegularExpressionMatch parts = value.match(attributes.value(QLatin1String("value")));
        if (!parts.hasMatch())
            continue;
        Color entry;
        entry.color = QColor(parts.capturedRef(1).toInt(), parts.capturedRef(2).toInt(), parts.capturedRef(3).toInt());
        // A missing attribute reads as empty text and so counts as false, which suits the
        // highlight roles that save() writes without flags.
        entry.bold = attributes.value(QLatin1String("bold")) == QLatin1String("true");
        entry.italic = attributes.value(QLatin1String("italic")) == QLatin1String("true");
        m_colors.insert(attributes.value(QLatin1String("name")).toString(), entry);
    }
    if (reader.hasError()) {
        const Translation::Unit* texts = Translation::Unit::instance();
        QMessageBox::critical(
            Application::mainWindow(), texts->trText(0),
            texts->trText(1).arg(reader.errorString()).arg(reader.lineNumber()).arg(reader.columnNumber()));
        return false;
    }
    m_current = name;
    return true;
}

bool ColorManager::save(const QString& name, bool makeCurrent)
{
    const QString path = m_folder + name + QStringLiteral(".xml");
    KV::FileSystemArchive* files = KV::FileSystemArchive::instance();
    QIODevice* device = files->openFile(path, QIODevice::WriteOnly);
    if (!device)
        return false;
    QXmlStreamWriter writer(device);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    writer.writeStartElement(QStringLiteral("colors"));
    for (auto it = m_colors.cbegin(); it != m_colors.cend(); ++it) {
        const QColor& color = it->color;
        writer.writeEmptyElement(QStringLiteral("color"));
        writer.writeAttribute(QStringLiteral("name"), it.key());
        writer.writeAttribute(QStringLiteral("value"),
                              QStringLiteral("%1,%2,%3").arg(color.red()).arg(color.green()).arg(color.blue()));
        if (hasFontFlags(it.key())) {
            writer.writeAttribute(QStringLiteral("bold"), it->bold ? QStringLiteral("true") : QStringLiteral("false"));
            writer.writeAttribute(QStringLiteral("italic"),
                                  it->italic ? QStringLiteral("true") : QStringLiteral("false"));
        }
    }
    writer.writeEndDocument();
    // An opened device is handed back once: to discardFile() after a write error, otherwise to
    // closeFile(). If that fails too, the current name and the set names stay unchanged.
    if (writer.hasError()) {
        files->discardFile(device);
        return false;
    }
    if (!files->closeFile(device))
        return false;
    if (makeCurrent) {
        m_current = QFileInfo(path).completeBaseName();
        update();
    }
    return true;
}

QString ColorManager::name(int row)
{
    return row >= 0 && row < roleCount ? QString::fromLatin1(roles[row].name) : QString();
}

int ColorManager::rowCount(const QModelIndex& parent) const
{
    Q_UNUSED(parent)
    return roleCount;
}

QVariant ColorManager::data(const QModelIndex& index, int role) const
{
    const int row = index.row();
    if (!index.isValid() || row >= m_colors.size() || row >= roleCount)
        return QVariant();
    const QColor color = entry(name(row)).color;
    switch (role) {
    case Qt::DisplayRole:
        return tr(roles[row].label);
    // An area role is filled with its colour and its label turns black or white to stay readable;
    // a text role shows its colour in the letters and leaves the background to the view.
    case Qt::BackgroundRole:
        return isTextRole(row) ? QVariant() : QVariant(color);
    case Qt::ForegroundRole:
        return isTextRole(row) ? QVariant(color) : QVariant(inverseColor(color));
    default:
        return QVariant();
    }
}

QColor inverseColor(const QColor& color)
{
    // The weights add up to 1000, so the result runs from 0 to 255000 and the limit stands for a
    // grey of 131. Pure red gives 299 * 255 = 76245 and gets white; pure green gives 149685 and
    // gets black.
    const int luminance = 299 * color.red() + 587 * color.green() + 114 * color.blue();
    return luminance < 131000 ? QColor(Qt::white) : QColor(Qt::black);
}

} // namespace KVS
