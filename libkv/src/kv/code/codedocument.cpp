/*
 * Holds a code file as a QTextDocument and keeps the nodes below m_root, the node files registered
 * for them and the state a save needs in step with the text. Insertions and replacements go
 * through insertOnCursor(); the text change then drives the reformatting slot, or, between
 * beginChange() and endChange(), the lines are parsed at once. Root children are passed on to the
 * node file registered under their key. Loading swaps the whole text inside a model reset. A save
 * may write on a pool thread, so code that replaces the text or the codec calls waitForSave()
 * first.
 */
#include "codedocument.h"
#include "codedocument_p.h"

#include "kv/archive/archive.h"
#include "kv/archive/filesystemarchive.h"
#include "kv/code/codedocumentlayout.h"
#include "kv/code/codemark.h"
#include "kv/code/codenodefile.h"
#include "kv/code/codeparser.h"
#include "kv/core/names.h"
#include "kv/engineapi/engine.h"
#include "kv/core/interface.h"
#include "kv/core/jobstats.h"
#include "kv/project/parentproject.h"
#include "kv/project/project.h"
#include "kv/core/regexp.h"
#include "kv/code/rootchildcounts.h"
#include "kv/code/textcodecs.h"
#include "kv/code/valuecode.h"

#include <QAbstractTextDocumentLayout>
#include <QFileInfo>
#include <QIcon>
#include <QScopedValueRollback>
#include <QThreadPool>
#include <QtConcurrent>

// Both pointer types are arguments of the private part's saveFinished() signal, which an
// asynchronous save emits from a pool thread; a queued signal can carry only known metatypes.
Q_DECLARE_METATYPE(KV::Archive*)
Q_DECLARE_METATYPE(KV::JobStats*)

namespace KV {
namespace {

// The key under which the document's codec is kept as QObject user data.
const uint s_codecUserDataId = 0xC0DE;
const int s_tabStop = 4;
// Carried to a save's completion when spaces were compressed into tabs.
const uint s_spaceToTabFlag = 0x8000;

// Writes every byte through to the file, so that a full disk is met here, while the device
// can still say why.
bool writeAll(QIODevice* device, const QByteArray& bytes)
{
    // A short write counts as a failure just as an error does.
    return device->write(bytes) == bytes.size() && flushWritten(device);
}

// Carries the codec index; the QObject it is set on owns and deletes it.
class CodeDocumentUserData : public QObjectUserData
{
public:
    explicit CodeDocumentUserData(int codec) : codec(codec) {}
    int codec;
};

// Expands each tab to the next multiple of s_tabStop, counted from the start of its line: in
// "ab\tc" the tab stands at column 2 and becomes two spaces.
void tabToSpace(QString& text)
{
    QString out;
    out.reserve(text.size());
    int column = 0;
    for (const QChar c : qAsConst(text)) {
        if (c == QLatin1Char('\t')) {
            const int spaces = s_tabStop - column % s_tabStop;
            out.append(QString(spaces, QLatin1Char(' ')));
            column += spaces;
        } else {
            out.append(c);
            // Both break characters restart the column, so this works on text whose breaks have
            // not been unified yet.
            column = (c == QLatin1Char('\r') || c == QLatin1Char('\n')) ? 0 : column + 1;
        }
    }
    text = out;
}

// Turns a run of spaces that reaches a tab stop into one tab: in "ab  c" the two spaces at column
// 2 become a tab, while a run that ends short of the stop is kept as spaces.
void spaceToTab(QString& text)
{
    QString out;
    out.reserve(text.size());
    int column = 0;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A single space that fills just the last column before a stop stays a space, as in "abc
        // d"; a tab would save nothing there.
        if (c == QLatin1Char(' ') && column % s_tabStop != s_tabStop - 1) {
            const int toStop = s_tabStop - column % s_tabStop;
            int run = 0;
            while (run < s_tabStop && i + run < text.size() && text.at(i + run) == QLatin1Char(' '))
                ++run;
            if (run >= toStop) {
                out.append(QLatin1Char('\t'));
                // The loop's own ++i steps over the last space of the run, hence one less here.
                i += qMin(toStop, run) - 1;
                column += toStop;
                continue;
            }
        }
        out.append(c);
        if (c == QLatin1Char('\t'))
            column += s_tabStop - column % s_tabStop;
        else if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            column = 0;
        else
            ++column;
    }
    text = out;
}

// Works on its arguments alone, so the pool thread can run it without touching the document.
// Spaces are compressed first, while the text is still characters and not encoded bytes.
QByteArray stringToData(QString text, int codec, bool compress, bool byteOrderMark)
{
    if (compress)
        spaceToTab(text);
    return TextCodecs::stringToData(text, codec, byteOrderMark);
}

// `text` with its placeholders %1 to %99 filled in one pass: the i-th capture fills the
// i-th lowest placeholder number, so a capture that itself holds "%2" stays as it is.
QString substituteCaptures(const QString& text, const QStringList& captures)
{
    // Gives the placeholder number at `i`, or -1, in which case `length` is left alone. A second
    // digit is taken when there is one, so "%12" is number 12 and not number 1 followed by "2".
    auto placeholderAt = [&](int i, int* length) {
        if (text.at(i) != QLatin1Char('%') || i + 1 >= text.size() || !text.at(i + 1).isDigit())
            return -1;
        int number = text.at(i + 1).digitValue();
        *length = 2;
        if (i + 2 < text.size() && text.at(i + 2).isDigit()) {
            number = number * 10 + text.at(i + 2).digitValue();
            *length = 3;
        }
        return number;
    };
    QList<int> numbers;
    for (int i = 0; i < text.size(); ++i) {
        int length = 0;
        const int number = placeholderAt(i, &length);
        if (number >= 0 && !numbers.contains(number))
            numbers << number;
    }
    std::sort(numbers.begin(), numbers.end());
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        int length = 0;
        const int number = placeholderAt(i, &length);
        // The rank among the numbers in use picks the capture, not the number itself: "%3-%1" with
        // captures a and b uses 1 and 3, so %1 gives a, %3 gives b, and the result is "b-a".
        const int rank = number >= 0 ? numbers.indexOf(number) : -1;
        if (rank >= 0 && rank < captures.size()) {
            out += captures.at(rank);
            i += length - 1;
        } else {
            // A placeholder without a capture lands here too: its "%" is copied, and its digits
            // follow as plain characters.
            out += text.at(i);
        }
    }
    return out;
}

} // namespace

CodeDocument::CodeDocument(short fileType)
    : QTextDocument(nullptr), m_root(this, quint32(fileType)), d(new CodeDocumentPrivate(this))
{
    connect(this, &QTextDocument::contentsChange, d.get(), &CodeDocumentPrivate::reformatBlocksSlot);
    // Sender and receiver are the same object, yet the connection matters: an emission from the
    // pool thread is queued to the thread the private part lives in.
    connect(d.get(), &CodeDocumentPrivate::saveFinished, d.get(), &CodeDocumentPrivate::callDocSaveFinished);
    connect(&m_root, &RootCode::versionChanged, this, &CodeDocument::rehighlight);
    connect(&m_root, &RootCode::typeChanged, this, &CodeDocument::rehighlight);

    // Must be set before anything asks for the codec, since codecId() reads the user data without
    // a null check.
    setUserData(s_codecUserDataId, new CodeDocumentUserData(TextCodecs::index("UTF-8")));
    setDocumentLayout(new CodeDocumentLayout(this, d.get()));
    QFont font(QStringLiteral("Courier"), 10);
    font.setFixedPitch(true);
    font.setStyleHint(QFont::Monospace, QFont::PreferDefault);
    setDefaultFont(font);
}

CodeDocument::~CodeDocument()
{
    // The pool thread of a running save works with a raw pointer to the private part, which must
    // outlive it.
    d->waitForSave();
    QList<CodeNodeFile*> files;
    // A file may be registered under several keys but is to be released once.
    for (CodeNodeFile* file : qAsConst(d->nodeFiles)) {
        if (!files.contains(file))
            files << file;
    }
    // Emptied before the text goes, so that nodes removed by clearText() are no longer passed on
    // to the files.
    d->nodeFiles.clear();
    d->parser = nullptr;

    m_root.beginReset();
    d->destroying = true;
    clearText();
    // The last line's data must go while the private part is still there.
    begin().setUserData(nullptr);
    d->destroying = false;
    m_root.endReset();

    for (CodeNodeFile* file : qAsConst(files))
        file->release();
}

void CodeDocument::clearText()
{
    QTextDocument::clear();
}

QString CodeDocument::fileName() const
{
    return metaInformation(QTextDocument::DocumentUrl);
}

void CodeDocument::setVersion(uint version)
{
    // An unchanged version sends no signal and so costs no new highlighting of the whole text.
    if (m_root.version() == version)
        return;
    m_root.setVersionValue(version);
    emit m_root.versionChanged();
}

unsigned CodeDocument::capabilities() const
{
    return AsyncSave | TextDocument;
}

bool CodeDocument::canSave() const
{
    return true;
}

bool CodeDocument::isModified() const
{
    return QTextDocument::isModified();
}

bool CodeDocument::isEmpty() const
{
    return QTextDocument::isEmpty();
}

void CodeDocument::beginChange()
{
    // Qt counts edit blocks for the document, not for the cursor, so d->cursor may be replaced
    // before endChange() as long as the new one belongs to this document.
    d->cursor.beginEditBlock();
    ++d->changeDepth;
}

void CodeDocument::endChange()
{
    // Lowered first: closing the outermost edit block makes Qt send contentsChange, and
    // isCodeBeingChanged() must already be false by then.
    --d->changeDepth;
    d->cursor.endEditBlock();
}

void CodeDocument::undo()
{
    QTextDocument::undo();
}

void CodeDocument::redo()
{
    QTextDocument::redo();
}

bool CodeDocument::autoComplete(QTextCursor&, QCompleter*, int, QString&)
{
    return false;
}

bool CodeDocument::insertCompletion(CodeEditor*, QTextCursor, const QString&)
{
    return false;
}

void CodeDocument::autoCompleteDone() {}

QAbstractItemModel* CodeDocument::model()
{
    return &m_root;
}

void CodeDocument::release()
{
    if (refCount() == 1 && !d->nodeFiles.isEmpty()) {
        QList<CodeNodeFile*> files;
        // Collected into a separate list because unregisterNodeFile() erases from nodeFiles, which
        // would upset a loop running over it.
        for (CodeNodeFile* file : qAsConst(d->nodeFiles)) {
            if (!files.contains(file))
                files << file;
        }
        for (CodeNodeFile* file : qAsConst(files)) {
            addRef();
            file->release();
        }
    }
    ProjectFile::release();
}

void CodeDocument::codeUpdated() {}

Messages* CodeDocument::fileMessages() const
{
    return d.get();
}

// ---- text, codec and names ----

QTextCursor CodeDocument::cursor() const
{
    return d->cursor;
}

void CodeDocument::setCursor(const QTextCursor& cursor)
{
    d->cursor = cursor;
}

int CodeDocument::codecId() const
{
    return static_cast<CodeDocumentUserData*>(userData(s_codecUserDataId))->codec;
}

// An index that isValid() rejects leaves the codec as it was. The text is not decoded again; the
// new codec counts from the next save or textToData().
void CodeDocument::setCodecId(int index)
{
    d->waitForSave();
    if (TextCodecs::isValid(index))
        static_cast<CodeDocumentUserData*>(userData(s_codecUserDataId))->codec = index;
}

QString CodeDocument::codecName() const
{
    return TextCodecs::name(codecId());
}

void CodeDocument::setCodec(const char* name)
{
    setCodecId(TextCodecs::index(name));
}

QString CodeDocument::title() const
{
    return metaInformation(QTextDocument::DocumentTitle);
}

void CodeDocument::setTitle(const QString& title)
{
    setMetaInformation(QTextDocument::DocumentTitle, title);
}

void CodeDocument::setFileName(const QString& fileName)
{
    if (fileName.isEmpty()) {
        setMetaInformation(QTextDocument::DocumentTitle, QString());
        setMetaInformation(QTextDocument::DocumentUrl, QString());
        return;
    }
    // The title becomes the bare name and the URL keeps the path: "a/b.txt" gives "b.txt" and
    // "a/b.txt". A title set through setTitle() is overwritten.
    const QFileInfo info(fileName);
    setMetaInformation(QTextDocument::DocumentTitle, info.fileName());
    setMetaInformation(QTextDocument::DocumentUrl, info.filePath());
}

bool CodeDocument::hasSyntaxHighlight() const
{
    return option(QLatin1String(KV::Names::highlightCode)).toBool();
}

void CodeDocument::setSyntaxHighlight(bool on)
{
    if (hasSyntaxHighlight() == on)
        return;
    setOption(QLatin1String(KV::Names::highlightCode), on, false, false);
    reparse();
}

bool CodeDocument::isCodeBeingChanged() const
{
    return d->changeDepth != 0;
}

CodeNode* CodeDocument::nodeInBlock(const QTextBlock& block) const
{
    const CodeBlockData* data = CodeBlockData::testBlockData(block);
    return data ? data->codeNode() : nullptr;
}

// Asks the engine of the parent project; a document without a project, parent or engine falls back
// to ";".
QString CodeDocument::lineCommentPrefix() const
{
    const Project* owner = project();
    const ParentProject* top = owner ? owner->parent() : nullptr;
    const Engine* engine = top ? top->engine() : nullptr;
    return engine ? engine->queryString(Engine::CommentToken, 0) : QStringLiteral(";");
}

int CodeDocument::savedRevision() const
{
    return d->savedRevision;
}

CodeDocumentRoot& CodeDocument::root()
{
    return m_root;
}

const CodeDocumentRoot& CodeDocument::root() const
{
    return m_root;
}

// ---- parsing ----

void CodeDocument::setParser(CodeParser* parser)
{
    // Setting the same parser again would otherwise drop and rebuild every node.
    if (d->parser == parser)
        return;
    d->parser = parser;
    reparse();
}

CodeParser* CodeDocument::parser() const
{
    return d->parser;
}

// Drops the node of each line and parses the text from the top, whereas rehighlight() leaves the
// nodes in place at the start. Called while lines are being reformatted, it only leaves a flag,
// because the nodes then in use must not be released.
void CodeDocument::reparse()
{
    if (d->reformatting) {
        d->reparsePending = true;
        return;
    }
    m_root.beginReset();
    for (QTextBlock b = begin(); b.isValid(); b = b.next()) {
        if (CodeBlockData* data = CodeBlockData::testBlockData(b)) {
            if (CodeNode* node = data->d->node) {
                // Cleared before the release, so the line does not point to a node that may be
                // gone.
                data->d->node = nullptr;
                node->release();
            }
        }
    }
    d->beginNotify();
    QTextCursor cursor(this);
    d->rehighlight(cursor, QTextCursor::End);
    d->endNotify();
    d->outlineEnabled = option(QLatin1String(KV::Names::modelCode)).toBool();
    m_root.endReset();
}

void CodeDocument::rehighlight()
{
    if (d->reformatting) {
        d->rehighlightPending = true;
        return;
    }
    m_root.beginReset();
    QTextCursor cursor(this);
    d->rehighlight(cursor, QTextCursor::End);
    m_root.endReset();
}

void CodeDocument::setSyntaxFormat(CodeParserSyntax::TokenType type, const QTextCharFormat& format)
{
    // The formats are static and shared by all documents. Text already highlighted keeps its look
    // until it is highlighted again.
    if (type < unsigned(CodeParserSyntax::TokenTypeCount))
        CodeDocumentPrivate::m_syntaxFmts[type] = format;
}

// ---- file input and output ----

bool CodeDocument::fromFile(Archive& archive, const QString& fileName, unsigned flags, JobStats* stats)
{
    // A listing for a search is not watched, as a copy is not.
    fileLoaded(archive, fileName, flags & (CopyFlag | ListFlag));
    return fromFile(archive, fileName, -1, flags, stats);
}

bool CodeDocument::fromFile(Archive& archive, const QString& fileName, int codec, unsigned flags, JobStats* stats)
{
    // A save still in flight finishes (and lands in its file) before the file is read.
    d->waitForSave();
    QIODevice* device = archive.openFile(fileName, QIODevice::ReadOnly);
    // Nothing has been changed yet, so the text, codec and line breaks stay as they were.
    if (!device)
        return false;
    const QByteArray bytes = device->readAll();
    // Passed in and out: it enters as the requested codec, and the value that comes back is stored
    // as the document's codec.
    int index = codec;
    QString text = TextCodecs::stringFromData(bytes, &index);
    static_cast<CodeDocumentUserData*>(userData(s_codecUserDataId))->codec = index;
    // Remembered with the line breaks because the document's text holds neither; toFile() needs
    // both to write the file in its former shape.
    d->byteOrderMark = TextCodecs::hasByteOrderMark(bytes);
    d->lineBreaks = LineBreaks(text);
    if (option(QLatin1String(KV::Names::openTabToSpace), false).toBool())
        tabToSpace(text);

    m_root.beginReset();
    d->beginNotify();
    {
        // A search reads the text alone: no line is parsed or highlighted.
        const QScopedValueRollback<bool> guard(d->rehighlightGuard, d->rehighlightGuard || (flags & ListFlag));
        d->setText(text);
    }
    d->endNotify();
    d->outlineEnabled = option(QLatin1String(KV::Names::modelCode)).toBool();
    m_root.endReset();

    const bool copy = flags & CopyFlag;
    if (!copy) {
        setFileName(fileName);
        d->resetRevisions();
    }
    // A copy starts out modified, since the name and the revisions above were not tied to the file
    // it was read from.
    setModified(copy);
    archive.closeFile(device);
    ProjectFile::fromFile(archive, fileName, flags, stats);
    return true;
}

// Loads text that belongs to no file: the name is empty, and the codec, byte order mark and line
// breaks return to their defaults, so nothing from a file loaded earlier reaches the next save.
void CodeDocument::fromString(const QString& text)
{
    d->waitForSave();
    fileLoaded(*FileSystemArchive::instance(), QString(), false);
    QString expanded = text;
    if (option(QLatin1String(KV::Names::openTabToSpace), false).toBool())
        tabToSpace(expanded);
    m_root.beginReset();
    d->beginNotify();
    d->setText(expanded);
    d->endNotify();
    setFileName(QString());
    d->resetRevisions();
    setModified(false);
    static_cast<CodeDocumentUserData*>(userData(s_codecUserDataId))->codec = TextCodecs::index("UTF-8");
    d->byteOrderMark = false;
    d->lineBreaks = LineBreaks();
    d->outlineEnabled = option(QLatin1String(KV::Names::modelCode)).toBool();
    m_root.endReset();
}

void CodeDocument::reset()
{
    d->waitForSave();
    fileLoaded(*FileSystemArchive::instance(), QString(), false);
    m_root.beginReset();
    setFileName(QString());
    d->beginNotify();
    clearText();
    d->endNotify();
    d->resetRevisions();
    setModified(false);
    // setModified() signals only a change of state; this tells listeners even when the document
    // was unmodified before.
    emit modificationChanged(false);
    static_cast<CodeDocumentUserData*>(userData(s_codecUserDataId))->codec = TextCodecs::index("UTF-8");
    d->byteOrderMark = false;
    d->lineBreaks = LineBreaks();
    d->outlineEnabled = option(QLatin1String(KV::Names::modelCode)).toBool();
    m_root.endReset();
}

void CodeDocument::reload()
{
    // Passing the present codec keeps a choice made through setCodecId(). archive() is
    // dereferenced, so the document must have one.
    fromFile(*archive(), fileName(), codecId(), 0, nullptr);
}

bool CodeDocument::toFile(Archive& archive, const QString& fileName, unsigned flags, JobStats* stats)
{
    if (!archive.isWritable(fileName))
        return false;
    QIODevice* device = archive.openFile(fileName, QIODevice::WriteOnly);
    if (!device)
        return false;
    d->waitForSave();
    if (stats)
        stats->setMaximum(1);

    const bool copy = flags & CopyFlag;
    d->saving = true;
    // The name is cleared while the save runs; saveFinished() sets the new one on success and puts
    // this one back on failure.
    d->nameBeforeSave = this->fileName();
    fileSaved(archive, fileName, copy);
    if (!copy)
        setFileName(QString());

    // Noted now because the text can be edited while the pool thread writes; the modification
    // state is later reset against this revision, not against the newer one.
    d->savingRevision = revision();
    // Read here, on the calling thread: the pool thread gets a finished string and does not touch
    // the QTextDocument.
    const QString text = d->lineBreaks.join(*this, !isModified());
    // An edited text that mixed its breaks is written with its most frequent one.
    if (isModified())
        d->lineBreaks = d->lineBreaks.uniform();
    const bool compress = option(QLatin1String(KV::Names::saveSpaceToTab), false).toBool();
    const int codec = codecId();
    const bool mark = d->byteOrderMark;
    if (flags & AsyncFlag) {
        const uint carried = flags | (compress ? s_spaceToTabFlag : 0);
        CodeDocumentPrivate* p = d.get();
        Archive* target = &archive;
        // Filled in before the task starts, because the task itself stores its result in
        // pending.written.
        d->pending = {target, device, fileName, carried, stats, false};
        d->pendingSave = QtConcurrent::run(QThreadPool::globalInstance(), [=] {
            const QByteArray bytes = stringToData(text, codec, compress, mark);
            const bool written = writeAll(device, bytes);
            p->pending.written = written;
            emit p->saveFinished(target, device, fileName, carried, stats, written);
        });
        // Says only that the save was started; its outcome is found in lastSaveSucceeded() once it
        // has finished.
        return true;
    }
    const QByteArray bytes = stringToData(text, codec, compress, mark);
    const bool written = writeAll(device, bytes);
    saveFinished(&archive, device, fileName, flags, stats, written);
    return d->lastSaveSucceeded;
}

// Gives the bytes a save would produce for `text`, with the document's line breaks, codec and byte
// order mark, without touching a file.
QByteArray CodeDocument::textToData(const QString& text) const
{
    const bool compress = option(QLatin1String(KV::Names::saveSpaceToTab), false).toBool();
    return stringToData(d->lineBreaks.apply(text), codecId(), compress, d->byteOrderMark);
}

void CodeDocument::saveFinished(Archive* archive, QIODevice* device, const QString& fileName, uint flags,
                                JobStats* stats, bool written)
{
    const bool copy = flags & CopyFlag;
    bool committed = false;
    QString reason;
    if (written) {
        // A complete write is not enough: the save counts as successful only when closeFile() also
        // reports success.
        committed = archive->closeFile(device);
    } else {
        // Fetched before the file is discarded, while the device can still be asked.
        reason = device->errorString();
        archive->discardFile(device);
    }
    if (!committed && stats)
        stats->error(tr("Can't write the file '%1': %2")
                         .arg(fileName, reason.isEmpty() ? tr("the new text could not take the old one's place") : reason));
    if (committed) {
        if (!copy) {
            setFileName(fileName);
            d->resetModification(d->savingRevision);
        }
        // The flag for compressed spaces is private to this class and is taken out before the base
        // class sees the flags.
        ProjectFile::toFile(*archive, fileName, flags & ~s_spaceToTabFlag, stats);
    } else if (!copy) {
        // Nothing reached the file: the document still shows its old file, unsaved.
        setFileName(d->nameBeforeSave);
    }
    if (stats)
        stats->setValue(1);
    d->lastSaveSucceeded = committed;
    d->saving = false;
}

bool CodeDocument::lastSaveSucceeded() const
{
    return d->lastSaveSucceeded;
}

void CodeDocument::waitForSave()
{
    d->waitForSave();
}

// ---- search and replace ----

QList<ProjectFile::SearchResult> CodeDocument::search(const RegExp& pattern, unsigned flags) const
{
    enum { Backward = 1, Wrap = 2, FromStart = 4, All = 8 };
    // Positions in the text are document positions.
    const QString text = LineBreaks::lineFeed().join(*this, false);
    QList<SearchResult> results;
    auto add = [&](const RegExp::Match& m) {
        SearchResult r;
        QTextBlock block = findBlock(m.capturedStart());
        // Lines in results count from 0, as block numbers do, unlike the lines of addMark() and
        // marksAt(), which count from 1.
        r.line = quint32(block.blockNumber());
        r.start = m.capturedStart() - block.position();
        r.length = m.capturedLength();
        r.text = block.text();
        // Counts the matched characters r.text holds so far; length() includes the separator,
        // hence the 1 taken off. For "abc", "de", "fgh" and a match of length 6 from "c" to "f",
        // it starts at 1, is 4 after "de", and the third line adds only "f". r.text is then
        // "abc\nde\nf", whose mid(2, 6) is the match that replace() compares.
        int covered = block.length() - 1 - r.start;
        while (covered < r.length && (block = block.next()).isValid()) {
            const int part = qMin(block.length() - 1, r.length - covered - 1);
            r.text += QLatin1Char('\n') + block.text().left(part);
            covered += 1 + block.length() - 1;
        }
        // Entry 0 is the whole match; only the groups are kept for the placeholders.
        r.captures = m.capturedTexts().mid(1);
        results << r;
    };

    if (flags & All) {
        QRegularExpressionMatchIterator it = pattern.globalMatch(text);
        while (it.hasNext())
            add(it.next());
        return results;
    }
    // A search from the start already covers the whole text, so a second try would repeat it.
    const bool wrap = (flags & Wrap) && !(flags & FromStart);
    RegExp::Match m;
    if (flags & Backward) {
        // Matches that start before the selection.
        const int from = (flags & FromStart) ? -1 : d->cursor.selectionStart() - text.length() + 1;
        // The sum reaches 0 or 1 when the selection starts at the last character or at the end
        // (length 10, start 10 gives 1); the cap keeps the offset negative, as the backward search
        // expects.
        m = pattern.match(text, qMin(from, -1));
        if (!m.hasMatch() && wrap)
            m = pattern.match(text, -1);
    } else {
        m = pattern.match(text, (flags & FromStart) ? 0 : d->cursor.position());
        if (!m.hasMatch() && wrap)
            m = pattern.match(text, 0);
    }
    if (m.hasMatch())
        add(m);
    return results;
}

void CodeDocument::replace(const QList<SearchResult>& results, const QString& text)
{
    if (results.isEmpty())
        return;
    // Several replacements become one undo step; a single one is a step by itself.
    const bool oneStep = results.size() > 1;
    if (oneStep)
        beginChange();
    // From last to first, so that a replacement does not shift the places of those still to come.
    // This relies on the results being in text order, as search() delivers them.
    for (int i = results.size() - 1; i >= 0; --i) {
        const SearchResult& r = results.at(i);
        const QTextBlock block = findBlockByNumber(int(r.line));
        if (!block.isValid())
            continue;
        QTextCursor cursor(this);
        cursor.setPosition(block.position() + r.start);
        // characterCount() includes the final separator, so one less is the last position a cursor
        // can take.
        cursor.setPosition(qMin(block.position() + r.start + r.length, characterCount() - 1),
                           QTextCursor::KeepAnchor);
        // A range that no longer holds its match (the text moved since the search) is left alone.
        if (cursor.selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n')) != r.text.mid(r.start, r.length))
            continue;
        insertOnCursor(substituteCaptures(text, r.captures), cursor);
    }
    if (oneStep)
        endChange();
}

// ---- insertion ----

void CodeDocument::insertOnCursor(const QString& text, QTextCursor cursor)
{
    // The surroundings are noted before the text changes. The first line is kept by number, as its
    // block may be replaced, while the block after the selection is untouched and is invalid when
    // the selection ends in the last line.
    const QTextBlock first = findBlock(cursor.selectionStart());
    const QTextBlock after = findBlock(cursor.selectionEnd()).next();
    const int firstLine = first.blockNumber();
    cursor.insertText(text);
    d->cursor = cursor;
    // Inside an open change Qt holds contentsChange back until the outermost edit block closes.
    // Parsing these lines now lets callers such as Animations::move() find the new nodes before
    // that.
    if (d->changeDepth != 0 && d->parser && option(QLatin1String(KV::Names::parseCode)).toBool())
        d->reparseSilently(findBlockByNumber(firstLine), after);
}

// Appends at the end of the document wherever the cursor was, and adds no line break, so `text`
// has to bring its own.
void CodeDocument::insert(const QString& text)
{
    d->cursor.movePosition(QTextCursor::End);
    insertOnCursor(text, d->cursor);
}

namespace {

// Prefers the node's block, which follows the text as it moves, over the stored line number.
int ownLineOf(const CodeNode* node)
{
    return node->block().isValid() ? node->block().blockNumber() : node->firstLine();
}

} // namespace

void CodeDocument::insertAfter(const CodeNode* node, const QString& text, bool ownLine)
{
    if (!node) {
        d->cursor.movePosition(QTextCursor::End);
        insertOnCursor(text + QLatin1Char('\n'), d->cursor);
        return;
    }
    // `ownLine` inserts right below the node's own line, otherwise below its last line, after
    // everything it contains.
    const QTextBlock line = findBlockByNumber(ownLine ? ownLineOf(node) : node->lastLine());
    // The end of the line, in front of its separator: a line at position 10 with four characters
    // has length 5 and gives 14. The leading line feed then opens a new line.
    if (line.isValid())
        d->cursor.setPosition(line.position() + line.length() - 1);
    else
        d->cursor.movePosition(QTextCursor::End);
    insertOnCursor(QLatin1Char('\n') + text, d->cursor);
}

void CodeDocument::insertBefore(const CodeNode* node, const QString& text, bool ownLine)
{
    const int target = node ? (ownLine ? ownLineOf(node) : node->firstLine()) : 0;
    if (target > 0) {
        const QTextBlock line = findBlockByNumber(target - 1);
        d->cursor.setPosition(line.position() + line.length() - 1);
        insertOnCursor(QLatin1Char('\n') + text, d->cursor);
        return;
    }
    // A negative target, from a node without a line, sends the text to the end.
    d->cursor.movePosition(target == 0 ? QTextCursor::Start : QTextCursor::End);
    insertOnCursor(text + QLatin1Char('\n'), d->cursor);
}

// ---- marks ----

namespace {

void updateLayout(QTextDocument* document)
{
    // Without a rectangle the signal asks for the whole document to be repainted.
    emit document->documentLayout()->update();
}

} // namespace

bool CodeDocument::addMark(CodeMark* mark, int line)
{
    if (line < 1)
        return false;
    const QTextBlock block = findBlockByNumber(line - 1);
    if (!block.isValid())
        return false;
    // Makes the line's data if it has none yet; the mark is stored with the line and so moves with
    // it.
    CodeBlockData::blockData(block, d.get())->d->marks.append(mark);
    mark->updateLineNumber(line);
    mark->updateBlock(block);
    updateLayout(this);
    return true;
}

QList<CodeMark*> CodeDocument::marksAt(int line) const
{
    if (line < 1)
        return {};
    const CodeBlockData* data = CodeBlockData::testBlockData(findBlockByNumber(line - 1));
    return data ? data->marks() : QList<CodeMark*>();
}

void CodeDocument::removeMark(CodeMark* mark)
{
    bool removed = false;
    // All lines are searched instead of trusting the line number the mark was told, and every
    // entry of it is removed.
    for (QTextBlock b = begin(); b.isValid(); b = b.next()) {
        if (CodeBlockData* data = CodeBlockData::testBlockData(b))
            removed |= data->d->marks.removeAll(mark) > 0;
    }
    if (removed)
        updateLayout(this);
}

void CodeDocument::updateMark(CodeMark*)
{
    updateLayout(this);
}

bool CodeDocument::hasMark(CodeMark* mark) const
{
    for (QTextBlock b = begin(); b.isValid(); b = b.next()) {
        const CodeBlockData* data = CodeBlockData::testBlockData(b);
        if (data && data->marks().contains(mark))
            return true;
    }
    return false;
}

// ---- node files and the outline ----

void CodeDocument::registerNodeFile(CodeNodeFile* file, CodeNode::Type type, uint index)
{
    if (!file)
        return;
    const uint key = RootChildCounts::key(type, index);
    // One reference for each registered key: a file that another replaces under its key
    // hands its reference on.
    if (!d->nodeFiles.contains(key))
        addRef();
    d->nodeFiles.insert(key, file);
    uint position = 0;
    // Nodes that already exist are handed over too, in text order with rows 0, 1, 2 and so on, so
    // a file registered late begins complete.
    for (CodeNode* n = m_root.next(); n; n = n->next()) {
        if (RootChildCounts::keyOf(n) == key)
            file->insertChild(n, position++);
    }
}

CodeNodeFile* CodeDocument::nodeFile(CodeNode::Type type, uint index) const
{
    return d->nodeFiles.value(RootChildCounts::key(type, index));
}

// Erases every key the file holds. A file that another has replaced finds no key and gives nothing
// back, since its reference passed to the new one.
void CodeDocument::unregisterNodeFile(CodeNodeFile* file)
{
    int registered = 0;
    for (auto it = d->nodeFiles.begin(); it != d->nodeFiles.end();) {
        if (it.value() == file) {
            it = d->nodeFiles.erase(it);
            ++registered;
        } else {
            ++it;
        }
    }
    // One release for each erased key, matching addRef() in registerNodeFile(), and only after the
    // iteration. The base class is called directly, because the override here would start
    // releasing the registered files.
    while (registered-- > 0)
        ProjectFile::release();
}

void CodeDocument::insertChild(CodeNode* child, uint index)
{
    const uint key = RootChildCounts::keyOf(child);
    CodeNodeFile* file = d->nodeFiles.value(key);
    if (!file)
        return;
    const QList<CodeNode*>& children = m_root.children();
    // The root put the child at `index`, or last when `index` lay past its end.
    int row = index < uint(children.size()) ? int(index) : children.size() - 1;
    // The given index is only a first guess; if another child stands there, the row is looked up
    // by pointer.
    if (row < 0 || children.at(row) != child) {
        row = children.indexOf(child);
        if (row < 0)
            row = children.size();
    }
    // The file counts only children of its own key: when the root's children have keys A, B, A, B,
    // the last one is row 1 for the file of B.
    file->insertChild(child, uint(d->rootCounts.countBefore(children, row, key)));
}

void CodeDocument::removeChild(CodeNode* child)
{
    if (CodeNodeFile* file = d->nodeFiles.value(RootChildCounts::keyOf(child)))
        file->removeChild(child);
}

void CodeDocument::childChanged(CodeNode* child)
{
    if (CodeNodeFile* file = d->nodeFiles.value(RootChildCounts::keyOf(child)))
        file->childChanged(child);
}

CodeNode* CodeDocument::nodeFromIndex(const QModelIndex& index) const
{
    return static_cast<CodeNode*>(index.internalPointer());
}

int CodeDocument::lineNo(const QModelIndex& index) const
{
    return index.isValid() ? nodeFromIndex(index)->lineNo() : 0;
}

QModelIndex CodeDocument::indexInLine(unsigned int line) const
{
    const CodeNode* node = &m_root;
    for (;;) {
        auto* parent = dynamic_cast<const ParentCode*>(node);
        const CodeNode* inner = nullptr;
        // From last to first, so the first container met that starts above the line is the nearest
        // one. A node that is no parent has no children to visit and ends the walk.
        for (unsigned i = parent ? parent->childCount() : 0; i-- > 0;) {
            CodeNode* child = parent->childAt(i);
            const int start = child->lineNo();
            if (start == int(line))
                return m_root.indexOf(child);
            // Only groups and animations are entered; other nodes that start above the line are
            // passed over.
            if (start < int(line) && (child->type() == CodeNode::Group || child->type() == CodeNode::Animation)) {
                inner = child;
                break;
            }
        }
        if (!inner)
            return m_root.indexOf(const_cast<CodeNode*>(node));
        node = inner;
    }
}

// Only values have icons, and a vector shares the icon of its element type. Without an Interface
// instance, or for other types, the icon is empty.
QIcon CodeDocument::nodeIcon(const CodeNode* node) const
{
    Interface* iface = Interface::instance();
    if (!iface || !node || node->type() != CodeNode::Value)
        return QIcon();
    switch (static_cast<const ValueCode*>(node)->valueType()) {
    case ValueCode::String:
        return iface->icon(QStringLiteral("code_string"));
    case ValueCode::Bool:
        return iface->icon(QStringLiteral("code_bool"));
    case ValueCode::File:
        return iface->icon(QStringLiteral("code_file"));
    case ValueCode::Date:
        return iface->icon(QStringLiteral("code_date"));
    case ValueCode::Keyword:
    case ValueCode::KeywordVector:
        return iface->icon(QStringLiteral("code_keyword"));
    case ValueCode::Float:
    case ValueCode::FloatVec2:
    case ValueCode::FloatVec3:
    case ValueCode::FloatVec4:
    case ValueCode::FloatVector:
        return iface->icon(QStringLiteral("code_float"));
    case ValueCode::Int:
    case ValueCode::IntVec2:
    case ValueCode::IntVec3:
    case ValueCode::IntVec4:
    case ValueCode::IntVector:
        return iface->icon(QStringLiteral("code_int"));
    default:
        return QIcon();
    }
}

} // namespace KV
