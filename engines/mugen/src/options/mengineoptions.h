#pragma once

#include <QColor>
#include <QKeySequence>
#include <QObject>

class KeyEdit;
class QFormLayout;
class QWidget;

namespace KV {
class EnginePrivate;
}

// The engine's page of the options dialog and the options it edits: the colours of the
// default attack and collision boxes ("clsn1def", "clsn2def") and the players' keys
// ("p1_left" to "p2_start"). Every change goes into the engine's option map at once. The
// engine owns this object and outlives the pages it builds.
class MEngineOptions : public QObject
{
    Q_OBJECT
public:
    explicit MEngineOptions(KV::EnginePrivate& engine);

    // Builds the page on `page`; the widgets are children of `page`.
    void registerCustomOptions(QWidget* page);
    // Adds the row (`label`, editor of `key`) to `layout`; `key` must be a static literal.
    void addKeyEdit(QWidget* parent, QFormLayout* layout, const char* key, const QString& label, int defaultKey);

    // The stored colours, else orange and cyan; a stored value that is no colour gives an
    // invalid colour.
    QColor clsn1Default() const;
    QColor clsn2Default() const;

public slots:
    // Let the user choose the colour of the sending swatch.
    void clsn1Clicked();
    void clsn2Clicked();
    // Shows the stored key, if any, without storing it again.
    void keySequenceShown(KeyEdit* editor, const char* key);
    // Stores the first key combination; an empty sequence keeps the stored key.
    void keySequenceChanged(const char* key, const QKeySequence& sequence);

private:
    void chooseColor(const char* key, const QColor& current);

    KV::EnginePrivate& m_engine;
};

// The style sheet of a colour swatch: the colour as background, with white text on dark
// colours and black text on light ones.
QString colorStyle(const QColor& color);
