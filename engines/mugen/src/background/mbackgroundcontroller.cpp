/*
 * Mirrors the lines of a controller block as numbers and turns edits back into text. readLines()
 * rebuilds m_settings from the enabled lines; the setters compare against it, then pass new text
 * to MKeyLines and leave m_settings alone, so a new value comes back by way of the document. The
 * constructor, the destructor and valueChanged() keep the controller listed under the definition
 * that matches its header word.
 */
#include "mbackgroundcontroller.h"

#include "background/mbackgroundcontrollerdef.h"
#include "background/mkeylines.h"
#include "nodes/mvalue.h"

#include "kv/code/codedocument.h"

#include <QLocale>
#include <QStringList>
#include <QVector>

#include <cmath>
#include <limits>

namespace {

using namespace MDescriptorIds;

const double NaN = std::numeric_limits<double>::quiet_NaN();

bool readsInt(unsigned type)
{
    return type == Controller::Anim || type == Controller::Visible ||
           type == Controller::Enable;
}

bool readsSin(unsigned type)
{
    return type == Controller::SinX || type == Controller::SinY;
}

// Doubles as the controller lines write them: the shortest text that reads back exactly.
QString shortest(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

} // namespace

MBackgroundController::Settings::Settings() : floatValue{NaN, NaN, NaN} {}

MBackgroundController::MBackgroundController(const QTextBlock& block, KV::CodeNode* preceding,
                                             unsigned id, const QString& name, const QString& word)
    : MBG(block, preceding, id, "", NameForm, -1, name, word)
{
    MBackgroundControllerDef::attach(this);
}

MBackgroundController::~MBackgroundController()
{
    // The definition's list holds plain pointers, so the controller has to leave it before it is
    // gone.
    MBackgroundControllerDef::detach(this);
}

void MBackgroundController::valueChanged(const QVariant& value)
{
    // Saved ahead of the base call, which may change the header word. Letter case does not count,
    // as in the definition's takes(), so going from "BG" to "bg" keeps the place in the list.
    const QString word = headerWord();
    MBG::valueChanged(value);
    if (word.compare(headerWord(), Qt::CaseInsensitive) == 0)
        return;
    MBackgroundControllerDef::detach(this);
    MBackgroundControllerDef::attach(this);
}

void MBackgroundController::readLines() const
{
    // Starting from the defaults lets a deleted or disabled line fall back: without a time line
    // all three times are -1.
    Settings s;
    // A line still being built is no MValue yet: it reports itself through valueAdded().
    QVector<const MValue*> lines;
    for (KV::ValueCode* node : values()) {
        const auto* line = dynamic_cast<const MValue*>(node);
        if (line && line->isEnabled())
            lines << line;
    }
    // The value lines are read by the type in force.
    for (const MValue* line : lines) {
        // Settled in a pass of its own because the type may stand below the value lines; of
        // several type lines the last wins.
        if ((line->key() & NumberMask) == Key::Type)
            s.type = line->asUInt() & NumberMask;
    }
    for (const MValue* line : lines) {
        switch (line->key() & NumberMask) {
        case Key::Time: {
            // "time = 10" gives 10, 10, -1 and "time = 10, 20" gives 10, 20, -1.
            const QVector<int> n = line->asIntVector();
            s.startTime = n.value(0, -1);
            s.endTime = n.size() > 1 ? n.at(1) : s.startTime;
            s.loopTime = n.value(2, -1);
            break;
        }
        case Key::Value:
            if (readsInt(s.type)) {
                s.intValue = line->asInt();
            } else if (readsSin(s.type)) {
                const QVector<double> n = line->asRealVector();
                // Missing numbers count as 0, so "value = 5" gives 5, 0, 0, while a block without
                // a value line keeps NaN.
                for (int i = 0; i < 3; ++i)
                    s.floatValue[i] = n.value(i, 0);
            }
            break;
        case Key::X:
            s.floatValue[0] = line->asReal();
            break;
        case Key::Y:
            s.floatValue[1] = line->asReal();
            break;
        default:
            break;
        }
    }
    m_settings = s;
}

void MBackgroundController::keepOneValue(const QString& text)
{
    MKeyLines(*this, {"x", "y"}).remove(false);
    MKeyLines::keepOne(*this, "value", text);
}

void MBackgroundController::setType(Controller::Type type)
{
    KV::CodeDocument* doc = document();
    if (!doc || type == settings().type)
        return;
    doc->beginChange();
    const QString keyword = MValue::keyToStr(type | Class::BGCtrl);
    MKeyLines::write(*this, "type", keyword, false, QStringLiteral("type = %1").arg(keyword));
    switch (type) {
    case Controller::Anim:
        keepOneValue(QStringLiteral("value = -1"));
        break;
    case Controller::Visible:
    case Controller::Enable:
        keepOneValue(QStringLiteral("value = 1"));
        break;
    case Controller::SinX:
    case Controller::SinY:
        keepOneValue(QStringLiteral("value = 0, 0, 0"));
        break;
    case Controller::VelSet:
    case Controller::VelAdd:
    case Controller::PosSet:
    case Controller::PosAdd:
        // Old coordinates do not carry over from, say, VelSet to PosAdd: both read NaN until
        // setFloatValue() writes them.
        MKeyLines(*this, {"value", "x", "y"}).remove(false);
        break;
    case Controller::Null:
        break;
    }
    doc->endChange();
}

void MBackgroundController::writeTime(const QVector<int>& numbers, const QString& appended)
{
    QStringList texts;
    for (int n : numbers)
        texts << QString::number(n);
    // Just a single -1 removes the line; "-1, 20" still holds an end and stays.
    MKeyLines::write(*this, "time", texts.join(QStringLiteral(", ")), numbers == QVector<int>{-1}, appended);
}

void MBackgroundController::setStartTime(int start)
{
    // `s` refers to m_settings, which a later refresh overwrites, so the numbers are gathered
    // before writeTime().
    const Settings& s = settings();
    if (start == s.startTime)
        return;
    QVector<int> numbers{start};
    if (s.endTime >= 0)
        numbers << s.endTime;
    // The loop time is read from the third place, so the second must be filled even without an
    // end: "10, -1, 50" with a new start of 15 becomes "15, 15, 50".
    if (s.loopTime != -1) {
        if (s.endTime < 0)
            numbers << start;
        numbers << s.loopTime;
    }
    writeTime(numbers, QStringLiteral("time = %1").arg(start));
}

void MBackgroundController::setEndTime(int end)
{
    const Settings& s = settings();
    if (end == s.endTime)
        return;
    QVector<int> numbers{s.startTime};
    // A negative end is written just to hold the second place for a loop time; otherwise the start
    // stands alone and reads back as the end too.
    if (end >= 0 || s.loopTime != -1)
        numbers << end;
    if (s.loopTime != -1)
        numbers << s.loopTime;
    const QString text = end == s.startTime ? QStringLiteral("time = %1").arg(s.startTime)
                                            : QStringLiteral("time = %1, %2").arg(s.startTime).arg(end);
    writeTime(numbers, text);
}

void MBackgroundController::setLoopTime(int loop)
{
    const Settings& s = settings();
    if (loop == s.loopTime)
        return;
    QVector<int> numbers{s.startTime, s.endTime};
    if (loop != -1)
        numbers << loop;
    QString text = QStringLiteral("time = %1, %2, %3").arg(s.startTime).arg(s.endTime).arg(loop);
    if (loop < 0)
        text = s.startTime == s.endTime ? QStringLiteral("time = %1").arg(s.startTime)
                                        : QStringLiteral("time = %1, %2").arg(s.startTime).arg(s.endTime);
    writeTime(numbers, text);
}

void MBackgroundController::setIntValue(int value)
{
    if (value == settings().intValue)
        return;
    const QString text = QString::number(value);
    // intValue is 0 without a value line, so removing the line for 0 loses nothing.
    MKeyLines::write(*this, "value", text, value == 0, QStringLiteral("value = %1").arg(text));
}

void MBackgroundController::setFloatValue(int index, double value)
{
    if (index < 0 || index > 2)
        return;
    const double old = settings().floatValue[index];
    // A comparison with NaN is false, so two NaNs need a test of their own; a change between NaN
    // and a number goes on to the write.
    if (std::fabs(value - old) <= 1e-12 || (std::isnan(value) && std::isnan(old)))
        return;
    if (readsSin(settings().type)) {
        QStringList texts;
        bool zero = true;
        // The three numbers share one line, so the other two are written again: 5, 0, 0 with index
        // 1 set to 2.5 becomes "5, 2.5, 0".
        for (int i = 0; i < 3; ++i) {
            double v = i == index ? value : settings().floatValue[i];
            v = std::isnan(v) ? 0.0 : v;
            zero = zero && v == 0;
            texts << shortest(v);
        }
        const QString text = texts.join(QStringLiteral(", "));
        MKeyLines::write(*this, "value", text, zero, QStringLiteral("value = %1").arg(text));
        return;
    }
    if (index > 1)
        return;
    const char* key = index == 0 ? "x" : "y";
    // NaN takes the line out, which is also how a missing line reads.
    MKeyLines::write(*this, key, shortest(value), std::isnan(value),
                     QStringLiteral("%1 = %2").arg(QLatin1String(key), shortest(value)));
}
