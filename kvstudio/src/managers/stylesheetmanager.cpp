/*
 * Finds the style folders and turns a style's sheet into the text that Qt gets. apply() checks the
 * name against the list made by update(), reads the file and sets the result of prepare(), which
 * scales the sizes, makes the references absolute and appends a rule of its own. A style folder
 * added later is therefore unknown until update() runs again.
 */
#include "stylesheetmanager.h"

#include "shell/application.h"
#include "widgets/heldstylechanges.h"

#include "kv/core/interface.h"
#include "kv/core/regexp.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>

namespace KVS {

namespace {

// Without an Interface instance the size is returned unscaled.
int scaled(int size)
{
    const KV::Interface* application = KV::Interface::instance();
    return application ? application->scaleToDPI(size) : size;
}

// `text` with every match of `pattern` replaced by what `replacement` makes of it.
template <class Replacement>
QString replaceMatches(const QString& text, const QRegularExpression& pattern, Replacement replacement)
{
    QString result;
    result.reserve(text.size());
    // The end of the previous match: the text from here to the next match is copied unchanged, and
    // after the loop so is the tail. Without a match the result equals the input.
    int last = 0;
    QRegularExpressionMatchIterator matches = pattern.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        result += text.midRef(last, match.capturedStart() - last);
        result += replacement(match);
        last = match.capturedEnd();
    }
    result += text.midRef(last);
    return result;
}

// Every [N] becomes the scaled value of N; digits that do not fit an int give 0.
QString scaleSizes(const QString& text)
{
    static const QRegularExpression size(QStringLiteral("\\[(\\d+)\\]"));
    return replaceMatches(text, size, [](const QRegularExpressionMatch& match) {
        return QString::number(scaled(match.capturedRef(1).toInt()));
    });
}

// Every url() reference becomes a quoted absolute one below `folder`.
QString absoluteReferences(const QString& text, const QString& folder)
{
    // The single quotes are optional and stay outside group 1: with the folder "C:/styles/dark/",
    // url(close.png) becomes url('C:/styles/dark/close.png').
    static const KV::RegExp reference(QStringLiteral("url\\('?([^\\)']+)'?\\)"));
    return replaceMatches(text, reference, [&folder](const QRegularExpressionMatch& match) {
        return QStringLiteral("url('") + folder + match.capturedRef(1) + QStringLiteral("')");
    });
}

} // namespace

StylesheetManager::StylesheetManager() : m_path(Application::resourceFolder() + QStringLiteral("/styles/"))
{
    update();
}

StylesheetManager* StylesheetManager::instance()
{
    static StylesheetManager manager;
    return &manager;
}

void StylesheetManager::update()
{
    m_styles = QDir(m_path).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

QString StylesheetManager::prepare(const QString& text, const QString& name) const
{
    QString folder = m_path;
    // A backslash is an escape character in style sheets, so the path must use forward slashes.
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Sizes are scaled before the folder is inserted, so a folder name containing "[12]" stays
    // intact.
    return absoluteReferences(scaleSizes(text), folder + name + QLatin1Char('/'))
           + QStringLiteral("QCommandLinkButton { font-size: %1pt; }").arg(scaled(9));
}

void StylesheetManager::apply(const QString& name)
{
    // Set before the file is read, so applied() names a listed style even when its sheet cannot be
    // opened.
    m_applied = m_styles.contains(name) ? name : QString();
    if (m_applied.isEmpty())
        return;
    QFile file(m_path + name + QStringLiteral("/stylesheet.css"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    const QString text = QTextStream(&file).readAll();
    HeldStyleChanges* held = HeldStyleChanges::instance();
    // Both early returns lie above this line, so each hold() is paired with the release() below.
    held->hold();
    qApp->setStyleSheet(prepare(text, name));
    held->release();
}

} // namespace KVS
