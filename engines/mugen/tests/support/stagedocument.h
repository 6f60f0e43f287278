#pragma once

// A stage or screenpack definition read by the engine's parser, its background
// definitions and elements, and what a fresh read of its text gives for them.

#include "support/enginedocument.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <string>

class MBackground;
class MBackgroundController;
class MBackgroundControllerDef;
class MBackgroundDef;

namespace StageTest {

class StageDocument
{
public:
    explicit StageDocument(const QString& text = QString(), quint32 version = 0x02000000, int fileType = 1);
    ~StageDocument();
    StageDocument(const StageDocument&) = delete;
    StageDocument& operator=(const StageDocument&) = delete;

    bool load(const QString& fixture);
    void setText(const QString& text);
    QString text() const;
    EngineDocument& document() const { return *m_document; }

    QList<MBackgroundDef*> definitions() const;
    QList<MBackground*> elements() const;
    // The first element named `name`; null when none.
    MBackground* element(const QString& name) const;
    QList<MBackgroundControllerDef*> controllerDefinitions() const;
    MBackgroundController* controller(const QString& name) const;
    // Each definition as "display name: element, element ..."; then every element with its
    // settings; then the controller definitions and controllers alike.
    QStringList lists() const;
    // lists() of a fresh read of the text.
    QStringList freshLists() const;

private:
    EngineDocument* m_document;
};

// Deletes line `line` (from 0) with its line break.
void deleteLine(StageDocument& stage, int line);
std::string joined(const QStringList& lines);

} // namespace StageTest
