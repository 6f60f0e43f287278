// Export of a sound archive as WAV files with a definition text, and import from the own
// export definition.
#include "msounds.h"

#include "media/msound.h"
#include "media/importconflict.h"

#include "kv/archive/filesystemarchive.h"
#include "kv/core/jobstats.h"
#include "kv/sound_editor/formats/soundfile.h"
#include "kv/sound_editor/wav.h"

#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace {

// Group 5, number 2 gives "5-2.wav". The name has no folder part; the caller puts the definition's
// folder in front.
QString wavName(KV::SubItem id)
{
    return QStringLiteral("%1-%2.wav").arg(id.group).arg(id.number);
}

// False when the file does not open or the write fails.
bool saveSound(const MSound* sound, const QString& path)
{
    // Once the device is open, each way out hands it back exactly once: discardFile after a failed
    // conversion, else closeFile, whose result also decides whether the sound counts as saved.
    KV::FileSystemArchive* archive = KV::FileSystemArchive::instance();
    QIODevice* device = archive->openFile(path, QIODevice::WriteOnly);
    if (!device)
        return false;
    KV::SoundSample sample;
    sample.info = sound->sampleInformation();
    sample.data = sound->sampleData();
    if (!KV::soundToWAV(sample, device)) {
        archive->discardFile(device);
        return false;
    }
    return archive->closeFile(device);
}

// The tokens of a definition text as far as the import needs them: blanks, line breaks and
// ";" comments lie between tokens; a token is a name, an integer or one other character.
class DefinitionTokens
{
public:
    enum Kind { End, Name, Integer, Symbol };

    // Reads the first token at once, so kind() and text() are valid from the start. From then on
    // m_position stands directly behind the current token, which restOfLine() and skipLine() rely
    // on.
    explicit DefinitionTokens(const QString& text) : m_text(text) { next(); }

    Kind kind() const { return m_kind; }
    const QString& text() const { return m_token; }
    bool is(const char* symbol) const { return m_kind == Symbol && m_token == QLatin1String(symbol); }
    bool isName(const char* name) const
    {
        return m_kind == Name && m_token.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    }

    // A minus sign belongs to an integer only when a digit follows; alone it is a symbol.
    // "5-2.wav" therefore splits into 5, -2, "." and wav, which is why file names are read with
    // restOfLine(). At the end of the text the position stays put, so further calls keep yielding
    // End.
    void next()
    {
        skipBlanks();
        const int start = m_position;
        if (m_position >= m_text.size()) {
            m_kind = End;
            m_token.clear();
            return;
        }
        const QChar c = m_text.at(m_position);
        if (c.isDigit() || (c == QLatin1Char('-') && m_position + 1 < m_text.size()
                            && m_text.at(m_position + 1).isDigit())) {
            ++m_position;
            while (m_position < m_text.size() && m_text.at(m_position).isDigit())
                ++m_position;
            m_kind = Integer;
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            while (m_position < m_text.size()
                   && (m_text.at(m_position).isLetterOrNumber() || m_text.at(m_position) == QLatin1Char('_')
                       || m_text.at(m_position) == QLatin1Char('.')))
                ++m_position;
            m_kind = Name;
        } else {
            ++m_position;
            m_kind = Symbol;
        }
        m_token = m_text.mid(start, m_position - start);
    }

    // The rest of the current line after the current token, trimmed; then the next token.
    QString restOfLine()
    {
        // Takes the raw text, so blanks and ";" inside a file name survive. With "=" as the
        // current token, "file = 5-2.wav" yields "5-2.wav"; trimming also removes a carriage
        // return before the line feed.
        const int end = lineEnd();
        const QString rest = m_text.mid(m_position, end - m_position).trimmed();
        m_position = end;
        next();
        return rest;
    }

    void skipLine()
    {
        m_position = lineEnd();
        next();
    }

private:
    // The index of the line feed itself, not the one after it, or the text size on a last line
    // without one. The line feed is left for skipBlanks().
    int lineEnd() const
    {
        const int end = m_text.indexOf(QLatin1Char('\n'), m_position);
        return end < 0 ? m_text.size() : end;
    }

    void skipBlanks()
    {
        while (m_position < m_text.size()) {
            // Jumps to the line feed that ends the comment; the next turn skips that as a space,
            // so several comment lines in a row are passed over.
            if (m_text.at(m_position) == QLatin1Char(';'))
                m_position = lineEnd();
            else if (m_text.at(m_position).isSpace())
                ++m_position;
            else
                break;
        }
    }

    QString m_text;
    int m_position = 0;
    Kind m_kind = End;
    QString m_token;
};

// One read section of an import: target -1 inserts, a position replaces.
struct SndItem
{
    // -2 means undecided; importFromFiles() sets -1 or a list position before it keeps the item.
    int target = -2;
    KV::SubItem identifier;
    QString path;
};

// After "=": the integer, when there is one.
void readNumber(DefinitionTokens& tokens, qint32& out)
{
    // Expects the key as the current token and leaves the first unused token current. Without "="
    // and an integer, out keeps its earlier value; an integer too large for int becomes 0, as
    // toInt() returns on failure.
    tokens.next();
    if (!tokens.is("="))
        return;
    tokens.next();
    if (tokens.kind() != DefinitionTokens::Integer)
        return;
    out = tokens.text().toInt();
    tokens.next();
}

// The sections of an own export definition, each with an existing WAV file.
QList<SndItem> readSections(const QString& text, const QString& base)
{
    QList<SndItem> items;
    DefinitionTokens tokens(text);
    // A text whose first token is not "[" yields no sections.
    if (!tokens.is("["))
        return items;
    while (true) {
        while (tokens.is("["))
            tokens.next();
        // The section name must match in case, unlike the keys below. Another section name ends
        // the reading, and what was collected so far is returned.
        if (tokens.kind() != DefinitionTokens::Name || tokens.text() != QLatin1String("SoundDef"))
            break;
        // Drops the closing bracket with the rest of the header line, so that the first key
        // becomes current.
        tokens.skipLine();
        SndItem item;
        while (tokens.kind() == DefinitionTokens::Name) {
            if (tokens.isName("group")) {
                readNumber(tokens, item.identifier.group);
            } else if (tokens.isName("number") || tokens.isName("sample")) {
                // The export writes "sample" and "file"; "number" and "wavfile" are accepted as
                // equivalents. A key that is repeated overrides its earlier value.
                readNumber(tokens, item.identifier.number);
            } else if (tokens.isName("file") || tokens.isName("wavfile")) {
                tokens.next();
                if (tokens.is("="))
                    item.path = base + tokens.restOfLine();
            } else {
                tokens.next();
            }
        }
        // An empty "file =" leaves just the base folder in path, which isFile() rejects.
        if (!item.path.isEmpty() && QFileInfo(item.path).isFile())
            items.append(item);
        if (!tokens.is("["))
            break;
    }
    return items;
}

} // namespace

// The definition is opened first, so nothing is exported if that fails. A WAV file that fails is
// noted and the loop goes on, so one bad sound does not stop the others.
MSounds::TransferResult MSounds::exportToFiles(const QString& path, int group,
                                               KV::JobStats* job) const
{
    TransferResult result;
    KV::FileSystemArchive* archive = KV::FileSystemArchive::instance();
    QIODevice* file = archive->openFile(path, QIODevice::WriteOnly);
    if (!file)
        return result;
    result.opened = true;
    const QFileInfo info(path);
    const QString folder = info.absolutePath() + QLatin1Char('/');
    // The comparison is case-sensitive: "TXT" gets the own definition.
    const bool soundMaker = info.suffix() == QLatin1String("txt");
    // The engine's sound maker reads ISO 8859-1, the own definition is UTF-8; both end their
    // lines with a line feed.
    QTextStream out(file);
    out.setCodec(soundMaker ? "ISO 8859-1" : "UTF-8");
    if (job)
        job->setMaximum(count());
    if (soundMaker)
        out << info.completeBaseName() << "\n";
    for (const MSound* sound : qAsConst(m_data->sounds)) {
        // A negative group lists every sound.
        if (soundMaker && group >= 0 && sound->group() != group)
            continue;
        // A sound without held bytes gets neither an entry nor a file in either format.
        if (sound->data() && sound->data()->holdsBytes()) {
            const QString name = wavName(sound->item());
            if (soundMaker)
                out << QStringLiteral("%1\n%2\n%3\n").arg(name).arg(sound->group()).arg(sound->itemIndex());
            else
                out << QStringLiteral("\n[SoundDef]\ngroup = %1\nsample = %2\n")
                           .arg(sound->group()).arg(sound->itemIndex())
                    << QStringLiteral("file = %1\n").arg(name);
            // The entry is already in the text at this point, so the definition can name a file
            // that is reported as failed.
            if (!saveSound(sound, folder + name))
                result.failedFiles << folder + name;
        } else if (soundMaker) {
            continue;
        }
        if (job) {
            job->incrementValue();
            // Cancelling only leaves the loop: the definition is still closed below with the
            // entries written so far.
            if (job->wasCancelled())
                break;
        }
    }
    // QTextStream buffers its output, so a write error may show in status() only after the flush,
    // and the text has to reach the device before closeFile().
    out.flush();
    if (out.status() != QTextStream::Ok) {
        archive->discardFile(file);
        result.failedFiles.prepend(path);
    } else if (!archive->closeFile(file)) {
        result.failedFiles.prepend(path);
    }
    return result;
}

// Works in two passes: conflicts are first settled against the unchanged list, then the files are
// decoded and applied. Two sections with the same new identifier thus raise no conflict with each
// other, and both are inserted.
MSounds::TransferResult MSounds::importFromFiles(const QString& path, int position,
                                                 ConflictMode mode, KV::JobStats* job)
{
    TransferResult result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return result;
    result.opened = true;
    const QString text = QString::fromUtf8(file.readAll());
    const QString base = QFileInfo(path).absolutePath() + QLatin1Char('/');

    ImportConflict conflict(mode);
    QList<SndItem> items;
    // Replacement targets as sounds, so that inserts before them cannot misdirect them.
    QList<MSound*> targets;
    for (SndItem& item : readSections(text, base)) {
        const int found = find(0, QVariant::fromValue(item.identifier));
        if (found < 0) {
            item.target = -1;
        } else {
            const ImportConflict::Choice choice = conflict.resolve(
                QStringLiteral("sound group '%1' number '%2'").arg(item.identifier.group).arg(item.identifier.number));
            if (choice == ImportConflict::Skip)
                continue;
            item.target = choice == ImportConflict::Replace ? found : -1;
        }
        items.append(item);
        // Runs parallel to items: null marks an insert, else it is the sound whose samples are
        // replaced.
        targets.append(item.target >= 0 ? at(unsigned(item.target)) : nullptr);
    }

    // Advances only after a successful insert. From position 3, two new sounds land at 3 and 4,
    // even if a replacement or a failed file lies between them.
    unsigned insertAt = position < 0 ? count() : unsigned(position);
    const bool batch = items.size() > 1;
    if (batch)
        beginChange();
    if (job)
        job->setMaximum(unsigned(items.size()));
    for (int i = 0; i < items.size(); ++i) {
        QFile wav(items.at(i).path);
        // Declared inside the loop so that each file starts from an empty sample.
        KV::SoundSample sample;
        // A file that does not decode to frames is named as failed and changes nothing.
        if (wav.open(QIODevice::ReadOnly) && KV::loadSound(&wav, "WAV", sample)) {
            if (targets.at(i))
                targets.at(i)->setSampleData(sample.info, sample.data);
            else
                insert(insertAt++, items.at(i).identifier, sample);
        } else {
            result.failedFiles << items.at(i).path;
        }
        if (job) {
            job->incrementValue();
            if (job->wasCancelled())
                break;
        }
    }
    // Must pair with beginChange() above, so cancelling breaks out of the loop instead of
    // returning.
    if (batch)
        endChange();
    return result;
}
