#pragma once

#include "background/mbg.h"
#include "parser/mdescriptorids.h"

#include <QVector>

class MBackgroundControllerDef;

// A background controller block: "[BGCtrl name]" and its screen forms. Its fields mirror
// the last line of each key of the block; the setters rewrite that line, and the fields
// follow when the document reads it. `time` and `active` are the playback's.
class MBackgroundController : public MBG
{
public:
    struct Settings
    {
        unsigned type = MDescriptorIds::Controller::Null;
        int startTime = -1;
        int endTime = -1;
        int loopTime = -1;
        int intValue = 0;
        // x and y of the velocity and position types; amplitude, period and offset of the
        // sine types. NaN where no line gives a number.
        double floatValue[3];
        Settings();
    };

    // `word` is the block word without its "Ctrl" ending.
    MBackgroundController(const QTextBlock& block, KV::CodeNode* preceding, unsigned id,
                          const QString& name, const QString& word);
    ~MBackgroundController() override;

    // The definition that lists the controller; null when none does.
    MBackgroundControllerDef* definition() const { return m_definition; }
    // What the block's lines say now.
    const Settings& settings() const
    {
        refreshLines();
        return m_settings;
    }
    unsigned type() const { return settings().type; }
    void valueChanged(const QVariant& value) override;

    // Rewrites the type line and the value lines the new type reads; one undo step.
    void setType(MDescriptorIds::Controller::Type type);
    void setStartTime(int start);
    void setEndTime(int end);
    void setLoopTime(int loop);
    void setIntValue(int value);
    void setFloatValue(int index, double value);

    // Playback's state: the tick counter and whether the controller acts this tick.
    struct Playback
    {
        int time = 0;
        bool active = false;
    };
    Playback playback;

private:
    friend class MBackgroundControllerDef;

    void readLines() const override;
    // The time line as `numbers`, removed when it is the lone -1; appended as `appended`.
    void writeTime(const QVector<int>& numbers, const QString& appended);
    // Drops the x and y lines and keeps one value line, appending `text` when none is left.
    void keepOneValue(const QString& text);

    mutable Settings m_settings;
    MBackgroundControllerDef* m_definition = nullptr;
};
