#pragma once

// Engine documents on the real parser, an application interface that records what the
// documents ask of it, and a small project to put documents in.

#include "document/mcodedocument.h"
#include "support/nullinterface.h"

#include "kv/core/progressprovider.h"
#include "kv/core/progressstats.h"
#include "kv/project/parentproject.h"
#include "kv/project/project.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <ostream>
#include <string>

namespace DocumentTest {

class Job : public KV::ProgressStats
{
public:
    void error(const QString&) override {}
    void setMaximum(unsigned value) override { maximum = value; }
    void setValue(unsigned value) override { steps = value; }
    void incrementValue() override { ++steps; }
    bool wasCancelled() const override { return false; }
    void setMode(Mode) override {}

    unsigned maximum = 0;
    unsigned steps = 0;
};

// Its resource folder is the source tree, which holds engines/mugen.
class Interface : public KVTest::NullInterface, public KV::ProgressProvider
{
public:
    QString resourcePath() const override;
    KV::ProgressProvider* progressProvider() const override;
    KV::ProgressStats* create(const QString& label, bool cancellable) override;
    QIcon icon(const QString& name) const override;
    void refreshCurrentEditor() override { ++refreshes; }

    QStringList jobLabels;
    Job job;
    mutable QStringList icons;
    int refreshes = 0;
};

// Published on first use, before the parser reads its descriptor.
Interface& ui();

// An engine document with parsing, highlighting and the outline on.
class Document : public MCodeDocument
{
public:
    explicit Document(MCodeFile::FileType kind = MCodeFile::StageFile, const QString& text = QString());

    MGroup* block(int line) const;
    MValue* value(int line) const;
    QStringList lines() const;
};

struct Report
{
    MCodeDocument::ChangeReason reason;
    quint32 group;
    quint32 key;
    QString value;

    bool operator==(const Report& other) const;
};

void PrintTo(const Report& report, std::ostream* out);

// Listens to the items of a document and keeps what it hears.
class Listener
{
public:
    Listener(MCodeDocument& document, const QVector<MCodeDocument::ChangeItem>& items);
    ~Listener();

    QVector<Report> reports;

private:
    MCodeDocument& m_document;
};

// A project of a main file and members in the file-system archive.
class Project : public KV::Project
{
public:
    // Takes the caller's reference of `main`.
    static Project* create(KV::ProjectFile* main);

    void release() override;
    QString name() const override { return QStringLiteral("test"); }
    QString versionString() const override { return QString(); }
    QPair<qint32, qint32> localCoord() const override { return {320, 240}; }
    QPair<qreal, qreal> scale() const override { return {1, 1}; }
    void fileList(QList<FileInfo>&) const override {}

private:
    Project(KV::ParentProject* parent, KV::ProjectFile* main) : KV::Project(parent, 0, main, true) {}
};

// A test-case name made of a case label: letters, digits and underscores.
std::string caseName(const char* label);

// The keyword id of a word of the language.
quint32 key(const char* word);

} // namespace DocumentTest
