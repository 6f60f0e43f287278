/*
 * Holds the options in one map of QVariant values and converts them to and from `config` elements
 * with a name and a value. A path load fills the map with defaults, then lets the first readable
 * file overwrite single keys, so an option absent from the file keeps its default. Keys without a
 * default are stored as well and written back by save(), apart from the prefix it drops.
 * valueText() and textValue() are the two directions of the text format and must be changed
 * together.
 */
#include "configmanager.h"

#include "kvstudioglobal.h"
#include "managers/settingsxml.h"
#include "shell/names.h"
#include "shell/translation.h"

#include "kv/core/names.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QRect>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace KVS {

namespace {

const QString configFileName = QStringLiteral("/config.xml");

} // namespace

ConfigManager::ConfigManager()
{
    loadDefaults();
}

ConfigManager* ConfigManager::instance()
{
    // The constructor only fills in the defaults; nothing is read from disk until a caller runs
    // load().
    static ConfigManager store;
    return &store;
}

QString ConfigManager::path()
{
    const QStringList locations = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
    const QString base = locations.isEmpty() ? QDir::homePath() + QStringLiteral("/.config") : locations.first();
    return base + QStringLiteral("/" KVS_PRODUCT_NAME);
}

void ConfigManager::loadDefaults()
{
    // Clearing first also removes keys that have no default, so nothing from a failed read
    // survives.
    values.clear();
    // These types last only until a file is read: textValue() returns text for plain values, so 64
    // comes back as "64" and true as "true". Readers have to convert with toInt() or toBool() and
    // must not test the type.
    const std::initializer_list<std::pair<const char*, QVariant>> defaults = {
        {KVS::Names::actionListArea, 2}, {KVS::Names::actionListWidth, 162},
        {KVS::Names::quicksearchCircular, true}, {"switch_frame_spr", true}, {"switch_to_imgpal", true},
        {KVS::Names::thumbSize, 64}, {KVS::Names::toolbarBreak, true}, {KVS::Names::toolbarFirst, true},
        {KVS::Names::language, QStringLiteral("en-us")}, {KVS::Names::preset, QStringLiteral("Neo")},
        {KVS::Names::iconset, QString()}, {KVS::Names::stylesheet, QString()},
        {KVS::Names::colorset, QString()}, {"zoom_level", 2}, {"origin_x", 150}, {"origin_y", 250},
        {KVS::Names::zoomMode, 1}, {KV::Names::useNativeOpen, true}, {KVS::Names::canCloseEditor, false},
        {"reduce_flickering", false}, {KV::Names::cacheType, 1}, {KVS::Names::undoLimit, 64},
        {KVS::Names::maxHistory, 20}, {KVS::Names::onionEffect, 1}, {KVS::Names::onionOpacity, 1.0},
        {KVS::Names::confirmDelete, true}, {KVS::Names::confirmClose, true}, {"confirm_editimg", true},
        {KVS::Names::backupOnload, false}, {"show_trans_color", false}, {KV::Names::sortFileNames, true},
        {KV::Names::enableFileWatcher, false}, {"show_cross1", true}, {"show_cross2", true},
        {KVS::Names::showLeftPanel, true}, {KVS::Names::showRightPanel, true}, {"show_rulers", true},
        {"show_attack_box", true}, {"show_collision_box", true}, {"show_code_bar", true},
        {"show_script_bar", true}, {"show_sctrl_list", true}, {KV::Names::texUploadMethod, 1},
        {KVS::Names::backgroundType, 1}, {KVS::Names::backgroundX, -213}, {KVS::Names::backgroundY, -208},
        {KVS::Names::backgroundFile, QString()}, {KVS::Names::crosshairType, 0},
        {KVS::Names::crosshairMain, QString()}, {KVS::Names::crosshairSecondary, QString()},
        {KVS::Names::crosshairExtra, QString()}, {KVS::Names::defaultCodepage, 0},
        {KVS::Names::fontName, QStringLiteral("Courier")}, {KVS::Names::fontSize, 10},
        {KVS::Names::codeLineNumbers, true}, {KVS::Names::codeHighlightLine, true},
        {KVS::Names::codeHighlightBlocks, false}, {KVS::Names::codeFoldingMarkers, true},
        {KVS::Names::codeParenMatching, true}, {KVS::Names::autoExpandTree, false}, {KVS::Names::windowLeft, 0},
        {KVS::Names::windowTop, 0}, {KVS::Names::windowWidth, 580}, {KVS::Names::windowHeight, 750},
        {KVS::Names::windowState, 0}, {KVS::Names::boxOpacity, 0.5}, {KVS::Names::autosaveInterval, 0},
        {KVS::Names::autosaveAsync, true}, {KVS::Names::updateServer, QStringLiteral("https://korvane.orventa.org/")},
    };
    for (const auto& entry : defaults)
        values.insert(QString::fromLatin1(entry.first), entry.second);
}

bool ConfigManager::loadFile(const QString& filePath)
{
    QFile file(filePath);
    // A missing file is an ordinary case and adds no message; one that exists but cannot be opened
    // or parsed does.
    if (filePath.isEmpty() || !file.exists())
        return false;
    if (!file.open(QIODevice::ReadOnly)) {
        // Both texts go into one arg() call, which replaces them in a single pass. With two
        // chained calls, a "%2" inside the path would be taken for the second placeholder.
        m_messages << QStringLiteral("%1: %2").arg(filePath, file.errorString());
        return false;
    }
    QXmlStreamReader reader(&file);
    reader.setNamespaceProcessing(false);
    if (load(&reader))
        return true;
    m_messages << Translation::Unit::instance()->trText(1)
                      .arg(reader.errorString())
                      .arg(reader.lineNumber())
                      .arg(reader.columnNumber());
    return false;
}

bool ConfigManager::load(const QString& filePath)
{
    loadDefaults();
    m_messages.clear();
    // A broken file may have left some of its options behind: each fallback starts from
    // the defaults again.
    const QStringList candidates = {filePath, path() + configFileName,
                                    QDir::currentPath() + QStringLiteral("/../Resources") + configFileName};
    // The caller may pass the per-user file itself; it is then tried, and its failure reported,
    // only once. The first occurrence stays, so the order of preference holds.
    QStringList unique = candidates;
    unique.removeDuplicates();
    for (const QString& candidate : qAsConst(unique)) {
        if (loadFile(candidate))
            return true;
        loadDefaults();
    }
    // The map holds the plain defaults here, so the options remain usable although the result is
    // false.
    return false;
}

QVariant ConfigManager::textValue(const QString& text)
{
    // Only unsigned whole numbers match: "255,0,0" becomes a colour and "10,20,300,200" a
    // rectangle, while "1,2" and "0.5" stay text.
    static const QRegularExpression numbers(QStringLiteral("^(\\d+)\\,(\\d+)\\,(\\d+)(?:\\,(\\d+))?$"));
    const QRegularExpressionMatch match = numbers.match(text);
    if (!match.hasMatch())
        return text;
    const int a = match.captured(1).toInt();
    const int b = match.captured(2).toInt();
    const int c = match.captured(3).toInt();
    if (match.captured(4).isEmpty())
        return QColor(a, b, c);
    return QRect(a, b, c, match.captured(4).toInt());
}

QString ConfigManager::valueText(const QVariant& value)
{
    // QVariant has no text form for a rectangle and would write a colour as "#rrggbb", which
    // textValue() would leave as text, so both get a comma form. The last two numbers of a
    // rectangle are width and height, as the QRect constructor in textValue() expects.
    if (value.type() == QVariant::Rect) {
        const QRect r = value.toRect();
        return QStringLiteral("%1,%2,%3,%4").arg(r.left()).arg(r.top()).arg(r.width()).arg(r.height());
    }
    if (value.type() == QVariant::Color) {
        const QColor c = value.value<QColor>();
        return QStringLiteral("%1,%2,%3").arg(c.red()).arg(c.green()).arg(c.blue());
    }
    return value.toString();
}

bool ConfigManager::load(QXmlStreamReader* reader)
{
    while (!reader->atEnd() && !reader->hasError()) {
        reader->readNext();
        // Stopping at the closing tag leaves the reader there, so a caller can have this element
        // inside a larger document and read on after it.
        if (reader->isEndElement() && reader->name() == QLatin1String("configuration"))
            break;
        if (!reader->isStartElement() || reader->name() != QLatin1String("config"))
            continue;
        const QXmlStreamAttributes attributes = reader->attributes();
        values[attributes.value(QLatin1String("name")).toString()] =
            textValue(attributes.value(QLatin1String("value")).toString());
    }
    // A document that ends too early is a reader error as well, so a truncated file is rejected
    // even though some of its options are already in the map.
    return !reader->hasError();
}

bool ConfigManager::save(const QString& filePath, QString* reason)
{
    // The keys leave the live map, not just the written text. erase() returns the next element, so
    // the iterator is advanced only in the other branch.
    for (auto it = values.begin(); it != values.end();) {
        if (it.key().startsWith(QLatin1String("mugen_")))
            it = values.erase(it);
        else
            ++it;
    }
    // The document is built in memory before the target is touched; an empty result counts as
    // failure and leaves the old file in place.
    const QByteArray bytes = SettingsXml::document([this](QXmlStreamWriter* writer) { save(writer); });
    return !bytes.isEmpty() && SettingsXml::replace(filePath.isEmpty() ? path() + configFileName : filePath, bytes, reason);
}

bool ConfigManager::save(QXmlStreamWriter* writer) const
{
    writer->writeStartElement(QStringLiteral("configuration"));
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        writer->writeEmptyElement(QStringLiteral("config"));
        writer->writeAttribute(QStringLiteral("name"), it.key());
        writer->writeAttribute(QStringLiteral("value"), valueText(it.value()));
    }
    writer->writeEndElement();
    return true;
}

} // namespace KVS
