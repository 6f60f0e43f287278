#include "corpusunits.h"

#include "support/enginedocument.h"

#include "kv/code/rootcode.h"
#include "kv/code/textcodecs.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTextCodec>

#include <algorithm>

namespace CorpusUnits {

namespace {

// One "key = value" line of a definition file, its value still in the file's bytes.
struct Entry
{
    QByteArray section;
    QByteArray key;
    QByteArray value;
};

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QVector<Entry> entriesOf(const QByteArray& bytes)
{
    QVector<Entry> out;
    QByteArray section;
    for (QByteArray line : bytes.split('\n')) {
        const int comment = line.indexOf(';');
        if (comment >= 0)
            line.truncate(comment);
        line = line.trimmed();
        if (line.startsWith('[')) {
            section = line.mid(1, line.indexOf(']') - 1).trimmed().toLower();
            continue;
        }
        const int equals = line.indexOf('=');
        if (equals > 0) {
            QByteArray value = line.mid(equals + 1).trimmed();
            if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
                value = value.mid(1, value.size() - 2);
            out.push_back({section, line.left(equals).trimmed().toLower(), value});
        }
    }
    return out;
}

// A file of `relative` below `base`, each part matched in any letter case.
QString findIgnoringCase(const QString& base, const QString& relative)
{
    QString path = base;
    for (const QString& part : relative.split(QRegularExpression(QStringLiteral("[/\\\\]")), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("."))
            continue;
        const QStringList names = QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        const auto match = std::find_if(names.begin(), names.end(), [&](const QString& name) {
            return name.compare(part, Qt::CaseInsensitive) == 0;
        });
        if (match == names.end())
            return QString();
        path = QDir(path).filePath(*match);
    }
    return QFileInfo(path).isFile() ? path : QString();
}

// The file a name written in a definition file stands for: beside the naming file, then
// at the root, then in "data/", the name read as UTF-8 or in a legacy code page.
QString resolve(const QString& root, const QString& namingFolder, const QByteArray& name)
{
    QStringList spellings;
    QTextCodec::ConverterState state;
    const QString utf8 = QTextCodec::codecForName("UTF-8")->toUnicode(name.constData(), name.size(), &state);
    if (!state.invalidChars)
        spellings << utf8;
    for (const char* codec : {"GBK", "Shift-JIS", "ISO-8859-1"})
        spellings << QTextCodec::codecForName(codec)->toUnicode(name);
    for (const QString& folder : {namingFolder, root, root + QStringLiteral("data/")})
        for (const QString& spelling : spellings) {
            const QString found = findIgnoringCase(folder, spelling);
            if (!found.isEmpty())
                return QDir::cleanPath(found);
        }
    return QString();
}

bool isBinary(const QByteArray& bytes)
{
    return bytes.startsWith("ElecbyteAIB");
}

// The kind an entry of a main file gives the file it names; NoFile for no text file.
int kindOfEntry(int mainKind, const Entry& e)
{
    const bool files = e.section == "files";
    if (mainKind == MCodeFile::CharFile) {
        if (files && e.key == "cmd")
            return MCodeFile::CommandFile;
        if (files && e.key == "anim")
            return MCodeFile::AnimationFile;
        if (files && (e.key == "cns" || e.key == "stcommon" || QRegularExpression(QStringLiteral("^st\\d*$"))
                                                                  .match(QString::fromLatin1(e.key))
                                                                  .hasMatch()))
            return MCodeFile::StateFile;
        if (e.section == "arcade" && e.key.endsWith(".storyboard"))
            return MCodeFile::StoryboardFile;
        return MCodeFile::NoFile;
    }
    if (mainKind == MCodeFile::MotifFile) {
        if (files && e.key == "fight")
            return MCodeFile::FightFile;
        if (files && e.key == "select")
            return MCodeFile::SelectFile;
        if (e.key.endsWith("storyboard"))
            return MCodeFile::StoryboardFile;
    }
    if ((mainKind == MCodeFile::MotifFile || mainKind == MCodeFile::FightFile) && files) {
        if (e.key == "fightfx.air")
            return MCodeFile::AnimationFile;
        if (QRegularExpression(QStringLiteral("^font\\d*$")).match(QString::fromLatin1(e.key)).hasMatch()
            && e.value.toLower().endsWith(".def"))
            return MCodeFile::FontFile;
    }
    return MCodeFile::NoFile;
}

// A file no unit names is opened by its extension, as the editor opens a loose file.
int kindOfExtension(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("cmd"))
        return MCodeFile::CommandFile;
    if (suffix == QLatin1String("air"))
        return MCodeFile::AnimationFile;
    if (suffix == QLatin1String("cns") || suffix.startsWith(QLatin1String("st")))
        return MCodeFile::StateFile;
    return MCodeFile::NoFile;
}

class Walker
{
public:
    explicit Walker(const QString& root) : m_root(root) {}

    // A main file with the kind and version its own text gives.
    void addMain(const QString& path, int kind)
    {
        EngineDocument document(kind);
        document.fromString(readText(path));
        add(path, kind, 0, int(document.root().fileType()), document.root().version());
    }

    QVector<Role> finish()
    {
        QDirIterator it(m_root, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = QDir::cleanPath(it.next());
            if (QRegularExpression(QStringLiteral("\\.(def|cns|cmd|air|st\\d*)$"),
                                   QRegularExpression::CaseInsensitiveOption)
                    .match(path)
                    .hasMatch()
                && !m_named.contains(path) && !isBinary(readBytes(path)))
                m_roles.push_back({relative(path), kindOfExtension(path), 0});
        }
        std::sort(m_roles.begin(), m_roles.end(), [](const Role& a, const Role& b) {
            return a.path != b.path ? a.path < b.path : a.kind < b.kind;
        });
        return m_roles;
    }

private:
    QString relative(const QString& path) const { return QDir(m_root).relativeFilePath(path); }

    // `version` is what the role is given; `ownVersion` what a main file's text says,
    // which its members take.
    void add(const QString& path, int kind, unsigned version, int ownKind, unsigned ownVersion)
    {
        const QString key = QStringLiteral("%1|%2|%3").arg(path).arg(kind).arg(version);
        if (m_seen.contains(key))
            return;
        m_seen.insert(key);
        m_named.insert(path);
        m_roles.push_back({relative(path), kind, version});
        const QByteArray bytes = readBytes(path);
        const int mainKind = kind == MCodeFile::NoFile ? ownKind : kind;
        for (const Entry& e : entriesOf(bytes)) {
            const int memberKind = kindOfEntry(mainKind, e);
            if (memberKind == MCodeFile::NoFile)
                continue;
            const QString member = resolve(m_root, QFileInfo(path).path() + QLatin1Char('/'), e.value);
            if (member.isEmpty() || isBinary(readBytes(member)))
                continue;
            // Storyboards are units of their own; the other members take the main file's version.
            if (memberKind == MCodeFile::StoryboardFile || memberKind == MCodeFile::FightFile)
                addNamedMain(member, memberKind, ownVersion);
            else
                add(member, memberKind, ownVersion, memberKind, ownVersion);
        }
    }

    // A main file named by another: checked with the namer's version when its own text
    // gives none.
    void addNamedMain(const QString& path, int kind, unsigned namerVersion)
    {
        EngineDocument document(kind);
        document.fromString(readText(path));
        const unsigned own = document.root().version();
        const unsigned version = kind == MCodeFile::StoryboardFile ? 0 : namerVersion;
        add(path, kind, version, kind, own ? own : namerVersion);
    }

    QString m_root;
    QVector<Role> m_roles;
    QSet<QString> m_seen;
    QSet<QString> m_named;
};

} // namespace

QString readText(const QString& path)
{
    // Decoded as the program decodes a file it opens, so that messages quote what it shows.
    int codec = -1;
    return KV::TextCodecs::stringFromData(readBytes(path), &codec);
}

QVector<Role> roles(const QString& root)
{
    Walker walker(root);
    QDirIterator it(root, {QStringLiteral("*.def")}, QDir::Files, QDirIterator::Subdirectories);
    QStringList mains;
    while (it.hasNext())
        mains << QDir::cleanPath(it.next());
    mains.sort();
    for (const QString& path : mains) {
        const QString relative = QDir(root).relativeFilePath(path);
        if (relative.startsWith(QLatin1String("stages/")))
            walker.addMain(path, MCodeFile::StageFile);
        else if (QFileInfo(path).fileName().compare(QLatin1String("system.def"), Qt::CaseInsensitive) == 0)
            walker.addMain(path, MCodeFile::MotifFile);
    }
    for (const QString& path : mains) {
        const QString relative = QDir(root).relativeFilePath(path);
        if (relative.startsWith(QLatin1String("chars/"))) {
            EngineDocument document(MCodeFile::NoFile);
            document.fromString(readText(path));
            if (document.root().fileType() == MCodeFile::CharFile)
                walker.addMain(path, MCodeFile::CharFile);
        }
    }
    return walker.finish();
}

} // namespace CorpusUnits
