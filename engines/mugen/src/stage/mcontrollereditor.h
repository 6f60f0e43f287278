#pragma once

#include "mugenglobal.h"

#include "kv/editor/extraeditor.h"

class MBackgroundControllers;

// The side editor "controllers": the background controllers of the group the background
// editor shows, edited straight in the definition document.
class MControllerEditor : public KV::ExtraEditor
{
    Q_OBJECT
public:
    MControllerEditor();
    ~MControllerEditor() override;

    const char* name() const override;
    QString displayName() const override;
    bool isModified() const override;
    void release() override;

    // Not owned; null when no file is current.
    void setControllers(MBackgroundControllers* controllers);
    // The header word of the shown background group ("BG", "TitleBG", ...).
    void setControllerType(const QString& word);
    void setEnabled(bool on);

private:
    MBackgroundControllers* m_controllers = nullptr;
};
