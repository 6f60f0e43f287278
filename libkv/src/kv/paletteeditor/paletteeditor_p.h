#pragma once

#include "kv/core/rgba.h"
#include "kv/paletteeditor/palettewidget.h"
#include "kv/widgets/ownedwidget.h"

#include <QModelIndex>
#include <QObject>
#include <QPointer>

class QAction;
class RemapDlg;

namespace KV {

class Interface;
class Palette;
class PaletteEditor;
class Palettes;

class PaletteEditorPrivate : public QObject
{
    Q_OBJECT
public:
    explicit PaletteEditorPrivate(PaletteEditor* editor);
    ~PaletteEditorPrivate() override;

    // The selector and the palette view, made when the editor is first shown.
    void createControls();
    Interface* iface() const;
    QWidget* window() const;
    // Makes the "sprites" editor current first; false when the command cannot run.
    bool spritesStep();
    void definePos(int position);
    void updateRange();
    QString openFilter() const;
    QString projectPath() const;
    // The file's colours into `buffer`; warns naming the file and leaves the buffer as it
    // was when the file cannot be read.
    bool readPalette(const QString& file, RGBA (&buffer)[256]);
    bool confirm(const QString& title, const QString& text);
    void warnFiles(const QStringList& files);

    PaletteEditor* q;
    Palettes* palettes = nullptr;
    Palette* currentPalette = nullptr;
    // The interface places it in a panel, which may delete it first.
    OwnedWidget<PaletteWidget> widget;
    // Its parent, the main window, may delete it first.
    QPointer<RemapDlg> remapWindow;
    QAction* orgAction = nullptr;
    int refreshing = 0;

signals:
    void noFile(bool on);
    void enabled(bool on);
    void setSelPos(int value);
    void setPosText(QString text);

public slots:
    void palChanged(bool count);
    void remapChanged(QModelIndex, QModelIndex);
    void changed();
    void colorDblClicked(unsigned short index);
    void colorMoved(unsigned short from, unsigned short to);
    void prevPal();
    void nextPal();
    void clear();
    void clearUnused();
    void add();
    void del();
    void delDupl();
    void open();
    void save();
    void remap();
    void undo();
    void redo();
    void switchColor();
    void setColor();
    void setSprPal();
    void palOrg();
    void selPosChanged(int position);
};

} // namespace KV
