/*
 * Keeps the published interface in one atomic pointer and supplies the base answers for some of
 * its virtual methods. setGlobalInterface() stores the pointer, instance() loads it, and askUser()
 * goes through it to ask().
 */
#include "interface.h"

#include <QString>

#include <atomic>

namespace {

// Written by the GUI thread when the main window publishes or unpublishes itself; read
// from any thread.
std::atomic<KV::Interface*> globalInterface{nullptr};

} // namespace

void setGlobalInterface(KV::Interface* interface)
{
    globalInterface.store(interface);
}

namespace KV {

Interface::~Interface()
{
    Interface* self = this;
    // Clears the pointer only while it still names this object, so destroying an old interface
    // leaves a newer one published. A failed exchange overwrites its first argument, hence the
    // local copy.
    globalInterface.compare_exchange_strong(self, nullptr);
}

Interface* Interface::instance()
{
    return globalInterface.load();
}

Interface::Button Interface::ask(Severity, const QString&, const QString&, unsigned,
                                 Button defaultButton)
{
    return defaultButton;
}

Interface::Button Interface::askUser(Severity severity, const QString& title, const QString& text,
                                     unsigned buttons, Button defaultButton)
{
    // One load serves both the test and the call.
    if (Interface* interface = instance())
        return interface->ask(severity, title, text, buttons, defaultButton);
    qWarning("%s: %s", qPrintable(title), qPrintable(text));
    return defaultButton;
}

bool Interface::saveFileAs(ProjectFile*, int)
{
    return false;
}

void Interface::controlsMade(const Editor&) {}

void Interface::controlsMade(const ExtraEditor&) {}

} // namespace KV
