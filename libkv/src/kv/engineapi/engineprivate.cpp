/*
 * Loads an engine's configured programs and options from an XML settings file when the object is
 * built and writes them back when it is destroyed. Options live in m_options, which setOption()
 * changes in memory only; option() looks there first and then asks the interface. Small helpers
 * turn rectangles and colours into comma-separated numbers and back, so reader and writer must
 * keep to the same format. The load() and save() without arguments deal with the file and report
 * errors, while their stream overloads handle the elements.
 */
#include "engineprivate.h"

#include "engine.h"
#include "kv/archive/filesystemarchive.h"
#include "kv/core/interface.h"

#include <QColor>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRect>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <climits>

namespace KV {

namespace {

QString rectText(const QRect& rect)
{
    return QStringLiteral("%1,%2,%3,%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

QString colorText(const QColor& color)
{
    return QStringLiteral("%1,%2,%3").arg(color.red()).arg(color.green()).arg(color.blue());
}

QString optionText(const QVariant& value)
{
    // QVariant::toString() gives an empty string for a rectangle and a "#" name for a colour, and
    // optionValue() could turn neither back into the original type.
    if (value.type() == QVariant::Rect)
        return rectText(value.toRect());
    if (value.type() == QVariant::Color)
        return colorText(value.value<QColor>());
    return value.toString();
}

// A stored option value. Three or four numbers become a colour or a rectangle only when
// that value writes back exactly the same text (components 0 to 255, numbers within
// range, no leading zeros); anything else stays the text it was, so every value survives
// a load and a save unchanged.
QVariant optionValue(const QString& text)
{
    static const QRegularExpression numbers(QStringLiteral("^(\\d+)\\,(\\d+)\\,(\\d+)(?:\\,(\\d+))?$"));
    const QRegularExpressionMatch match = numbers.match(text);
    if (!match.hasMatch())
        return text;
    int values[4] = {};
    // With three numbers the optional fourth group takes no part in the match and its length is 0.
    const int count = match.capturedLength(4) > 0 ? 4 : 3;
    for (int i = 0; i < count; ++i) {
        bool ok = false;
        values[i] = match.captured(i + 1).toInt(&ok);
        if (!ok)
            return text;
    }
    // QRect stores its far edges as ints. The sums are taken in 64 bits so that the test itself
    // cannot overflow: for "2147483647,0,1,5" the first sum is 2147483648, and the value stays
    // text.
    if (count == 4) {
        // The far edges must fit too.
        if (qint64(values[0]) + values[2] > INT_MAX || qint64(values[1]) + values[3] > INT_MAX)
            return text;
        const QRect rect(values[0], values[1], values[2], values[3]);
        // "10,20,30,40" becomes a rectangle. "010,20,30,40" would be written back as
        // "10,20,30,40", which differs, so it stays text.
        return rectText(rect) == text ? QVariant(rect) : QVariant(text);
    }
    for (int i = 0; i < 3; ++i)
        if (values[i] > 255)
            return text;
    const QColor color(values[0], values[1], values[2]);
    return colorText(color) == text ? QVariant(color) : QVariant(text);
}

// The "param" children of one "engine" element, up to its end.
EngineInstances::Info readInstance(QXmlStreamReader& reader)
{
    EngineInstances::Info info;
    info.name = reader.attributes().value(QStringLiteral("name")).toString();
    // On a stream error the loop ends with a partly filled entry; the caller checks the reader and
    // drops it.
    while (!reader.atEnd() && !reader.hasError()) {
        reader.readNext();
        if (reader.isEndElement() && reader.name() == QLatin1String("engine"))
            break;
        if (!reader.isStartElement() || reader.name() != QLatin1String("param"))
            continue;
        const QXmlStreamAttributes attributes = reader.attributes();
        // This reference points into text held by the local attributes copy, which must therefore
        // outlive it.
        const QStringRef name = attributes.value(QStringLiteral("name"));
        const QString value = attributes.value(QStringLiteral("value")).toString();
        if (name == QLatin1String("exe"))
            info.executable = value;
        else if (name == QLatin1String("icon"))
            info.icon = value;
        else if (name == QLatin1String("params"))
            info.parameters = value;
    }
    return info;
}

void writeParam(QXmlStreamWriter& writer, const QString& name, const QString& value)
{
    writer.writeEmptyElement(QStringLiteral("param"));
    writer.writeAttribute(QStringLiteral("name"), name);
    writer.writeAttribute(QStringLiteral("value"), value);
}

QString trEngine(const char* text)
{
    // A free function has no tr() of its own, so the translation context is given by name.
    return QCoreApplication::translate("KV::Engine", text);
}

// Told through the published interface; only a log line once the main window is gone (the
// engines are destroyed, and their settings saved, after it).
void showError(const QString& title, const QString& text)
{
    Interface::askUser(Interface::Critical, title, text, Interface::Ok, Interface::Ok);
}

void showConfigurationError(const QString& text)
{
    showError(trEngine("Configuration error!"), text);
}

} // namespace

EnginePrivate::EnginePrivate(const QString& name) : EngineInstances(name)
{
    // The file name is ready because the EngineInstances constructor has already run. No subclass
    // part exists yet, so loading must not depend on one.
    load();
}

EnginePrivate::~EnginePrivate()
{
    // The subclass part is already destroyed here, so saving can use only what this class and its
    // bases hold.
    save();
}

void EnginePrivate::registerCustomOptions(QWidget*) {}

void EnginePrivate::registerScriptClasses(LuaState&) {}

BasicDebugger* EnginePrivate::debugger() const
{
    return nullptr;
}

Emulator* EnginePrivate::emulator() const
{
    return nullptr;
}

QVariant EnginePrivate::option(const QString& key, const QVariant& defaultValue) const
{
    const auto found = m_options.constFind(key);
    // A key stored with a null value still counts as found, so neither the interface nor the
    // default is asked.
    if (found != m_options.constEnd())
        return found.value();
    if (const Interface* interface = Interface::instance())
        return interface->option(key, defaultValue);
    return defaultValue;
}

void EnginePrivate::setOption(const QString& key, const QVariant& value)
{
    m_options.insert(key, value);
}

bool EnginePrivate::load()
{
    const QString& fileName = configFile();
    // A missing file is not a failure: nothing is loaded and what the object holds stays
    // unchanged.
    if (fileName.isEmpty() || !QFileInfo::exists(fileName))
        return true;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        showConfigurationError(trEngine("Can't open engine configuration from '%1'!").arg(fileName));
        return false;
    }
    QXmlStreamReader reader(&file);
    reader.setNamespaceProcessing(false);
    if (!load(&reader)) {
        const Interface* interface = Interface::instance();
        const QString title = interface ? interface->trText(0) : trEngine("Error!");
        const QString text = interface ? interface->trText(1) : trEngine("XML error '%1' at line, %2, column %3");
        showError(title, text.arg(reader.errorString()).arg(reader.lineNumber()).arg(reader.columnNumber()));
    }
    return !reader.hasError();
}

bool EnginePrivate::save()
{
    const QString& fileName = configFile();
    if (fileName.isEmpty())
        return true;
    // The file-system archive creates the folder and replaces the file in one step.
    FileSystemArchive* archive = FileSystemArchive::instance();
    QIODevice* device = archive->openFile(fileName, QIODevice::WriteOnly);
    bool ok = device != nullptr;
    if (ok) {
        QXmlStreamWriter writer(device);
        writer.setAutoFormatting(true);
        writer.writeStartDocument();
        save(&writer);
        writer.writeEndDocument();
        // Each opened device goes back to the archive exactly once. After a write error it is
        // discarded, and only a complete document reaches closeFile(), whose result decides
        // whether the save succeeded.
        if (writer.hasError()) {
            archive->discardFile(device);
            ok = false;
        } else {
            ok = archive->closeFile(device);
        }
    }
    if (!ok)
        showConfigurationError(trEngine("Can't save engine configuration to '%1'!").arg(fileName));
    return ok;
}

bool EnginePrivate::load(QXmlStreamReader* reader)
{
    // Only the program rows are cleared. Options already in m_options stay unless the file holds
    // the same name, and for a name that occurs twice in the file the last value wins.
    clear();
    // Programs are gathered here first, so that views see one insertion rather than one for each
    // element.
    QList<Info> read;
    while (!reader->atEnd() && !reader->hasError()) {
        reader->readNext();
        if (reader->isEndElement() && reader->name() == QLatin1String("configuration"))
            break;
        if (!reader->isStartElement())
            continue;
        // readInstance() reads on to the closing "engine" tag, so the "param" children do not
        // reach this loop.
        if (reader->name() == QLatin1String("engine")) {
            Info info = readInstance(*reader);
            if (!reader->hasError())
                read.append(info);
        } else if (reader->name() == QLatin1String("config")) {
            const QXmlStreamAttributes attributes = reader->attributes();
            m_options.insert(attributes.value(QStringLiteral("name")).toString(),
                             optionValue(attributes.value(QStringLiteral("value")).toString()));
        }
    }
    // This runs after a stream error too, so programs read completely before the error are kept.
    setInstances(read);
    return !reader->hasError();
}

void EnginePrivate::save(QXmlStreamWriter* writer) const
{
    writer->writeStartElement(QStringLiteral("configuration"));
    for (const Info& info : instances()) {
        writer->writeStartElement(QStringLiteral("engine"));
        writer->writeAttribute(QStringLiteral("name"), info.name);
        writeParam(*writer, QStringLiteral("exe"), info.executable);
        writeParam(*writer, QStringLiteral("icon"), info.icon);
        // The element and attribute names, and "exe", "icon" and "params", must match those
        // readInstance() compares with, or the values would be lost on the next load.
        writeParam(*writer, QStringLiteral("params"), info.parameters);
        writer->writeEndElement();
    }
    for (auto option = m_options.constBegin(); option != m_options.constEnd(); ++option) {
        writer->writeEmptyElement(QStringLiteral("config"));
        writer->writeAttribute(QStringLiteral("name"), option.key());
        writer->writeAttribute(QStringLiteral("value"), optionText(option.value()));
    }
    writer->writeEndElement();
}

Engine* EnginePrivate::publicEngine()
{
    // The cast is unchecked and holds only while each object of this class is in fact an Engine.
    // It must not be used from this class's constructor or destructor, when the Engine part does
    // not exist.
    return static_cast<Engine*>(this);
}

const Engine* EnginePrivate::publicEngine() const
{
    return static_cast<const Engine*>(this);
}

} // namespace KV
