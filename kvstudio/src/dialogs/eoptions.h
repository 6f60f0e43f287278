#pragma once

#include <QDialog>

namespace KV {
class Engine;
}

class QModelIndex;
class QStackedLayout;
class Ui_Options;

// The modal options dialog. It moves the settings between the configuration store and its
// widgets: Apply writes every control back and has the main window apply the configuration;
// Load defaults changes the store at once. The store is written to disk only at exit.
class EOptions : public QDialog
{
    Q_OBJECT

public:
    explicit EOptions(QWidget* parent);
    ~EOptions() override;

    // Loads the configuration into the widgets and runs the dialog modally; true when it
    // ended accepted.
    bool show();
    void loadConfig();
    // Apply: every widget into the store, then the configuration is applied.
    void saveConfig();

    // Writes the whole configuration (options, every engine's settings) into a
    // "Korvane Configuration" file; false when it cannot be written.
    bool saveKVC(const QString& path);
    // Reads such a file into the stores, block by block; false when it is missing, cannot
    // be read or holds an XML error (then shown; the blocks before it stay applied).
    bool loadKVC(const QString& path);

    // The codec index "default_codepage" names: a number, "system" (0) or a codec name.
    static int defaultCodecIndex();
    // The colour set in effect at the last load or Apply; Close goes back to it.
    static QString lastColorset;

private slots:
    void on_langName_currentIndexChanged(int index);
    void on_colorSave_clicked();
    void on_colorset_currentIndexChanged(const QString& name);
    void on_setColor_clicked();
    void on_italic_toggled(bool checked);
    void on_bold_toggled(bool checked);
    void on_defaultsBut_clicked();
    void on_openBut_clicked();
    void on_saveBut_clicked();
    void on_applyBut_clicked();
    void on_closeBut_clicked();
    void on_sprCrossBut_clicked();
    void on_animCrossBut_clicked();
    void on_extraCrossBut_clicked();
    void on_bkimgBut_clicked();
    void on_autoDPI_toggled(bool checked);
    void on_engines_currentIndexChanged(int index);
    // Shows the icon set, style sheet and colour set the preset script names.
    void on_preset_currentIndexChanged(const QString& name);
    void on_engAdd_clicked();
    void on_engEdit_clicked();
    void on_engDel_clicked();
    void on_engClear_clicked();
    void on_engUp_clicked();
    void on_engDown_clicked();
    void colors_selection_changed(const QModelIndex& current, const QModelIndex& previous);

private:
    void loadWidgets();
    void storeWidgets() const;
    void loadCodePage();
    void storeCodePage() const;
    void loadLanguages();
    void fillNameCombos();
    void fillColorsets();
    void loadColorset();
    void storeColorset(const QString& chosen);
    // The role of the colour list's current row; empty without one.
    QString currentRole() const;
    // The colours no longer match a stored set: the custom item is chosen without loading.
    void markCustom();
    void choosePngFile(const QString& caption, const char* editName);
    void addEnginePages();
    // Runs the program dialog on `row` of the programs shown (a new one for -1) and keeps
    // what it ends accepted with.
    void editProgram(int row);
    // The first selected row of the programs shown; negative when none.
    int selectedProgram() const;

    Ui_Options* m_ui;
    QStackedLayout* m_engineStack;
    bool m_handlersEnabled = true;
    // The external programs of the engine the Engine page shows.
    KV::Engine* m_shownPrograms = nullptr;
};
