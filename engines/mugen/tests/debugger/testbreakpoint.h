/*
 * Supplies the host side that debugger code talks to, without a running program. The breakpoint
 * hands back the values it was built with and keeps the last line it was moved to and the number
 * of times it was ignored. The debugger looks names up in a map and collects what its own signals
 * carry. All of this state is public, so a test can set it and read it back directly.
 */
#pragma once

// A host breakpoint and a debugger of named constants for the debugger's tests.
#include "kv/engineapi/basicdebugger.h"
#include "kv/engineapi/variable.h"
#include "kv/engineapi/variablesmodel.h"
#include "support/nullemulator.h"

#include <QMap>
#include <QStringList>
#include <QVariant>

#include <memory>

class TestBreakpoint : public KV::BasicDebugger::Breakpoint
{
public:
    explicit TestBreakpoint(QString condition = QString(), unsigned ignoreCount = 0, bool oneShot = false,
                            int type = MemoryAccess)
        : m_condition(std::move(condition))
        , m_ignoreCount(ignoreCount)
        , m_oneShot(oneShot)
        , m_type(type)
    {
    }
    int type() const override { return m_type; }
    void moveTo(int line) override { m_line = line; }
    // Counts the calls apart from m_ignoreCount, so ignoreCount() keeps returning the number given
    // at construction.
    void ignore() override { ++m_ignored; }
    bool oneShot() const override { return m_oneShot; }
    unsigned ignoreCount() const override { return m_ignoreCount; }
    QString condition() const override { return m_condition; }
    QString function() const override { return QString(); }
    QString fileName() const override { return m_file; }
    int lineNumber() const override { return m_line; }
    std::uint64_t dataAddress() const override { return 0; }

    QString m_condition;
    unsigned m_ignoreCount;
    bool m_oneShot;
    int m_type;
    QString m_file;
    int m_line = 0;
    int m_ignored = 0;
};

class ConstantVariable : public KV::Variable
{
public:
    explicit ConstantVariable(QVariant value)
        : m_value(std::move(value))
    {
    }
    QString name() const override { return QString(); }
    QVariant value() const override { return m_value; }
    // Takes a value of whatever type and reports success; the next value() returns it.
    bool setValue(const QVariant& value) override
    {
        m_value = value;
        return true;
    }
    QVariant m_value;
};

// Answers variable() from its map; records its output lines and stops.
class ConstantsDebugger : public KVTest::NullDebugger
{
public:
    ConstantsDebugger()
    {
        connect(this, &KV::BasicDebugger::outputString, this, [this](const QString& line) { m_output << line; });
        connect(this, &KV::BasicDebugger::interrupted, this, [this](bool) { ++m_interrupts; });
    }
    // Setting a name again replaces its variable object and drops the map's reference to the old
    // one, so fetch the pointer from variable() anew afterwards.
    void set(const QString& name, const QVariant& value) { m_values[name] = std::make_shared<ConstantVariable>(value); }

    // The map keeps ownership of the returned variable; an unknown name gives null.
    KV::Variable* variable(const QString& name) const override
    {
        const auto found = m_values.find(name);
        return found == m_values.end() ? nullptr : found->get();
    }
    bool removeBreakpoint(Breakpoint*) override { return true; }

    QMap<QString, std::shared_ptr<ConstantVariable>> m_values;
    QStringList m_output;
    int m_interrupts = 0;
};
