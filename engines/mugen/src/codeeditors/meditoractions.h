#pragma once

#include "mugenglobal.h"

class QAction;
class QObject;

namespace KV {
class Interface;
}

// The file commands of one of the engine's file editors: "<prefix>_new", "_open", "_save",
// "_saveas_utf8" (text files only) and "_saveas" in its menu, each also a tool-button
// control of the same name. Their texts are the engine's text ids `firstText` (New), + 1
// (Open), + 2 (Save), + 3 (Save as...) and + 4 (Save as UTF-8).
class MEditorActions
{
public:
    enum Files { TextFiles, BinaryFiles };

    // `editors` is the null-terminated list of the editors the actions belong to;
    // `receiver` the editor. Save and Save as UTF-8 follow its writable(bool), Save as its
    // visible(bool). With `separator`, one follows them. They go before `before`, else at
    // the menu's end.
    static void declareFileActions(KV::Interface& iface, const char* const* editors, const char* menuName,
                                   const char* prefix, unsigned firstText, QObject* receiver, bool separator,
                                   QAction* before = nullptr, Files files = TextFiles);
};
