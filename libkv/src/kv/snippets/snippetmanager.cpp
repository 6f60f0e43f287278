/*
 * Lists the snippet files of a folder as a model and expands a snippet's XML into code. Both the
 * expansion and the translation source go through readSnippet(), which streams the XML once and
 * hands code texts and field attributes to callbacks. For an expansion the code is collected while
 * a dialog is built with one input per usable field, and after acceptance each @name is replaced
 * by its input's value. Display texts are looked up by text plus snippet name, and genTS() writes
 * messages under the same pair, so the two have to change together.
 */
#include "snippetmanager.h"

#include "kv/core/interface.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QXmlStreamReader>

#include <functional>

namespace {

// The grid keeps a row counter per column; other columns are brought into range.
const int s_columns = 10;

// The context must equal the name element genTS() writes, or the lookup finds no translation and
// returns the text itself.
QString trSnippet(const QString& text, const QString& disambiguation)
{
    return QCoreApplication::translate("SnippetManager", text.toUtf8().constData(),
                                       disambiguation.toUtf8().constData());
}

void showXmlError(const KV::Interface& iface, const QXmlStreamReader& reader)
{
    QMessageBox::critical(iface.mainWindow(), iface.trText(0),
                          iface.trText(1).arg(reader.errorString()).arg(reader.lineNumber()).arg(reader.columnNumber()),
                          QMessageBox::Ok);
}

// Walks the start elements of a snippet text: code texts and field attributes go to the
// callbacks. An XML error is shown; what was read before it stays.
void readSnippet(const KV::Interface& iface, const QString& xml, const std::function<void(const QString&)>& onCode,
                 const std::function<void(const QXmlStreamAttributes&)>& onField)
{
    QXmlStreamReader reader(xml);
    reader.setNamespaceProcessing(false);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (reader.name() == QLatin1String("code")) {
            // This also consumes the end tag; a nested element raises an error, and onCode is then
            // not called for that text.
            const QString text = reader.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
            if (reader.hasError())
                break;
            onCode(text);
        } else if (reader.name() == QLatin1String("field")) {
            onField(reader.attributes());
        }
    }
    if (reader.hasError())
        showXmlError(iface, reader);
}

QString escaped(const QString& text)
{
    return text.toHtmlEscaped();
}

QString tsMessage(const QString& source, const QString& name)
{
    // Both texts go in with one arg() call, so a %2 within the source is not taken for a
    // placeholder.
    return QStringLiteral("\t<message>\n\t\t<source>%1</source>\n\t\t<comment>%2</comment>\n"
                          "\t\t<translation type=\"unfinished\"></translation>\n\t</message>\n")
        .arg(escaped(source), escaped(name));
}

// One input of the field dialog.
struct FieldInput
{
    QString name;
    QWidget* widget;
};

// Returns null for an unknown type and for an items field whose lists differ in length; the caller
// then skips the field.
QWidget* fieldWidget(const QXmlStreamAttributes& field, const QString& name, QWidget* parent)
{
    const QString type = field.value(QLatin1String("type")).toString();
    if (type.isEmpty() || type == QLatin1String("string"))
        return new QLineEdit(parent);
    if (type == QLatin1String("int")) {
        auto* spin = new QSpinBox(parent);
        // The default range of a spin box is 0 to 99, which would clamp ordinary values.
        spin->setRange(-99999999, 99999999);
        return spin;
    }
    if (type == QLatin1String("float")) {
        auto* spin = new QDoubleSpinBox(parent);
        spin->setDecimals(2);
        spin->setRange(-99999999.0, 99999999.0);
        return spin;
    }
    if (type != QLatin1String("items"))
        return nullptr;
    // Values and titles pair up by position: value 1,2 with value_title Low,High shows Low and
    // yields 1. Empty parts are kept so that the positions do not shift.
    const QStringList values = field.value(QLatin1String("value")).toString().split(QLatin1Char(','));
    const QStringList titles = field.value(QLatin1String("value_title")).toString().split(QLatin1Char(','));
    if (values.size() != titles.size())
        return nullptr;
    auto* box = new QComboBox(parent);
    for (int i = 0; i < values.size(); ++i)
        box->addItem(trSnippet(titles.at(i), name), values.at(i));
    return box;
}

QString inputValue(const QWidget* widget)
{
    if (auto* edit = qobject_cast<const QLineEdit*>(widget))
        return edit->text();
    if (auto* spin = qobject_cast<const QSpinBox*>(widget))
        return QString::number(spin->value());
    if (auto* spin = qobject_cast<const QDoubleSpinBox*>(widget))
        return QString::number(spin->value());
    // The cast holds because fieldWidget() creates only the four kinds handled here; a new kind
    // needs its own branch above.
    return static_cast<const QComboBox*>(widget)->currentData().toString();
}

} // namespace

QString SnippetManager::codeLines(const QString& text)
{
    // The text "\n\t\ta\n\t\tb\n\t" splits into four lines, loses the blank first and last and
    // gives "a\nb\n". Further blank lines stay as empty ones, and trimming also removes a carriage
    // return.
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.first().trimmed().isEmpty())
        lines.removeFirst();
    if (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    QString out;
    for (const QString& line : lines)
        out += line.trimmed() + QLatin1Char('\n');
    return out;
}

SnippetManager* SnippetManager::instance()
{
    static SnippetManager manager;
    return &manager;
}

void SnippetManager::update(const QString& folder)
{
    m_folder = folder;
    QStringList names;
    const QDir::Filters regular = QDir::Files | QDir::Readable | QDir::NoSymLinks;
    for (const QFileInfo& entry : QDir(folder).entryInfoList(regular, QDir::Name))
        names.append(entry.completeBaseName());
    // Both row ranges are guarded, as an empty list would give a last row of -1, which Qt's row
    // calls do not accept.
    if (!m_names.isEmpty()) {
        beginRemoveRows(QModelIndex(), 0, m_names.size() - 1);
        m_names.clear();
        endRemoveRows();
    }
    if (!names.isEmpty()) {
        beginInsertRows(QModelIndex(), 0, names.size() - 1);
        m_names = names;
        endInsertRows();
    }
}

QString SnippetManager::filePath(int row) const
{
    return row >= 0 && row < m_names.size() ? m_folder + QLatin1Char('/') + m_names.at(row) + QStringLiteral(".xml")
                                            : QString();
}

int SnippetManager::rowCount(const QModelIndex&) const
{
    return m_names.size();
}

QVariant SnippetManager::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_names.size() || role != Qt::DisplayRole)
        return QVariant();
    const QString& name = m_names.at(index.row());
    // The name is both the text and the disambiguation, matching the first message of genTS().
    return trSnippet(name, name);
}

const QString& SnippetManager::operator[](int row) const
{
    return m_names.at(row);
}

QString SnippetManager::snippet(const KV::Interface& iface, unsigned row)
{
    if (row >= unsigned(m_names.size()))
        return QString();
    QFile file(filePath(int(row)));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QByteArray bytes = file.readAll();
    // The text ends at the first zero byte, if there is one.
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    return snippet(iface, QString::fromUtf8(bytes), m_names.at(int(row)));
}

QString SnippetManager::snippet(const KV::Interface& iface, const QString& xml, const QString& name)
{
    QString result;
    // Owns the inputs, so their values have to be read before this function returns.
    QDialog dialog(iface.mainWindow());
    dialog.setWindowTitle(name);
    auto* layout = new QVBoxLayout(&dialog);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    int nextRow[s_columns] = {};
    QList<FieldInput> inputs;

    readSnippet(
        iface, xml, [&](const QString& text) { result += SnippetManager::codeLines(text); },
        [&](const QXmlStreamAttributes& field) {
            // A field without an input is left out, and its @name stays in the code as written.
            QWidget* input = fieldWidget(field, name, &dialog);
            if (!input)
                return;
            // A missing or non-numeric column reads as 0, and 12 becomes 9, keeping the index
            // inside nextRow.
            const int column = qBound(0, field.value(QLatin1String("column")).toInt(), s_columns - 1);
            // Each field takes two rows of its column, label above input: the second field in a
            // column gets rows 2 and 3.
            const int row = nextRow[column];
            grid->addWidget(new QLabel(trSnippet(field.value(QLatin1String("title")).toString(), name), &dialog), row,
                            column);
            grid->addWidget(input, row + 1, column);
            nextRow[column] = row + 2;
            const QString fieldName = field.value(QLatin1String("name")).toString();
            input->setObjectName(fieldName);
            inputs.append({fieldName, input});
        });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    dialog.adjustSize();
    // Nothing to ask, so the code is returned without showing the dialog.
    if (inputs.isEmpty())
        return result;
    if (dialog.exec() != QDialog::Accepted)
        return QLatin1String("");
    // Runs in file order, and each pass replaces every occurrence: with 5 entered for n, "@n + @n"
    // becomes "5 + 5".
    for (const FieldInput& input : inputs)
        result.replace(QLatin1Char('@') + input.name, inputValue(input.widget));
    return result;
}

QString SnippetManager::genTS(const KV::Interface& iface, const QString& xml, const QString& name)
{
    QString ts = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n<TS version=\"2.0\">\n"
                                "<context>\n\t<name>SnippetManager</name>\n");
    ts += tsMessage(name, name);
    readSnippet(
        iface, xml, [](const QString&) {},
        [&](const QXmlStreamAttributes& field) {
            // Each title of the list is a message of its own, because fieldWidget() looks the
            // titles up one by one.
            if (field.value(QLatin1String("type")) == QLatin1String("items")) {
                for (const QString& title : field.value(QLatin1String("value_title")).toString().split(QLatin1Char(',')))
                    ts += tsMessage(title, name);
            }
            ts += tsMessage(field.value(QLatin1String("title")).toString(), name);
        });
    return ts + QStringLiteral("</context>\n</TS>");
}
