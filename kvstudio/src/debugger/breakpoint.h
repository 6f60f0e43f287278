#pragma once

#include "debugger/codemark.h"

#include "kv/engineapi/basicdebugger.h"

#include <cstdint>

namespace KVS {

// A breakpoint of a parent project: a code mark that a debugger arms. Lives in memory only.
class Breakpoint : public CodeMark, public KV::BasicDebugger::Breakpoint
{
public:
    enum State { Disabled = 0, Pending = 1, Active = 2, Ignored = 3 };

    Breakpoint(CodeMarkManager* manager, Type type, const QString& fileName, KV::CodeDocument* document);

    // The state's icon ("breakpoint_active" ...).
    QIcon icon() const override;

    int type() const override { return m_type; }
    void moveTo(int line) override { setLineNumber(line); }
    void ignore() override { setState(Ignored); }
    bool oneShot() const override { return m_oneShot; }
    unsigned ignoreCount() const override { return m_ignoreCount; }
    QString condition() const override { return m_condition; }
    QString function() const override { return m_function; }
    QString fileName() const override { return CodeMark::fileName(); }
    int lineNumber() const override { return CodeMark::lineNumber(); }
    std::uint64_t dataAddress() const override { return m_dataAddress; }

    State state() const { return m_state; }
    // Each setter refreshes the cell that shows its field when the value changes.
    void setState(State state);
    void setFunction(const QString& function);
    void setDataAddress(std::uint64_t address);
    void setCondition(const QString& condition);
    void setIgnoreCount(unsigned count);
    void setOneShot(bool oneShot) { m_oneShot = oneShot; }

private:
    template <typename T>
    void set(T& field, const T& value, int column, int role);

    Type m_type;
    bool m_oneShot = false;
    unsigned m_ignoreCount = 0;
    std::uint64_t m_dataAddress = 0;
    QString m_function;
    QString m_condition;
    State m_state = Pending;
};

} // namespace KVS
