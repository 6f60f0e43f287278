#pragma once

#include "mugenglobal.h"

#include "export/gifframe.h"
#include "project/mproject.h"

#include "kv/media/subitem.h"

#include <QHash>
#include <QString>
#include <QVector>

class HTMLRecorder;
class MAnimation;
class MAnimations;
class MSprites;
class QSaveFile;

namespace KV {
class JobStats;
}

// One HTML export of a project: the layout filled with the project's identity, the user's
// texts, the pictures written into "images" beside the page and, for a character, its
// command list. A placeholder it cannot fill becomes an empty text; each failure is
// reported, and the page is replaced only once it is complete.
class HTMLExport
{
public:
    HTMLExport(const MProject& project, const QString& fileName, const MProject::HTMLInfo& info,
               const QVector<MProject::CommandInfo>& commands, KV::JobStats* stats);
    HTMLExport(const HTMLExport&) = delete;
    HTMLExport& operator=(const HTMLExport&) = delete;

    // True when the page was written.
    bool run(MProject::HTMLReport& report);

    // The key images a character's layout brings, in the order they are copied.
    static const char* const KeyImages[15];

private:
    bool prepare(QSaveFile& page);
    bool readLayout();
    void fillIdentity();
    void exportCharacter();
    void portrait(const QString& placeholder, KV::SubItem id, const QString& file);
    void palettesWithEmulator();
    void palettesWithoutEmulator();
    // Action 0 when one of its frames shows a sprite, else the first animation that does.
    const MAnimation* chosenAnimation() const;
    bool hasPalette(int number) const;
    void copyKeyImages();
    void exportScene(const QString& kind);
    // The recording written as "<name>.gif" into the picture folder; its element, or empty.
    QString writeRecording(const QString& name, const QVector<GIFFrame>& frames, bool crop);
    // The layout with every placeholder put in.
    QString filledPage() const;
    bool writePage(QSaveFile& page);

    // What the placeholder becomes in the page.
    void replace(const QString& placeholder, const QString& text);
    void fail(unsigned failure, const QString& message);
    void progress();
    QString imageFile(const QString& name) const;
    static QString imageElement(const QString& name);

    const MProject& m_project;
    const QString m_fileName;
    const MProject::HTMLInfo& m_info;
    const QVector<MProject::CommandInfo>& m_commands;
    KV::JobStats* m_stats;
    MSprites* m_sprites = nullptr;
    MAnimations* m_animations = nullptr;
    QString m_page; // the layout
    QHash<QString, QString> m_values;
    QString m_base;
    QString m_images;
    MProject::HTMLReport* m_report = nullptr;
};
