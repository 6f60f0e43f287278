#pragma once

#include "kv/extension/extension.h"

#include <QList>

#include <initializer_list>
#include <optional>

class QAction;
class QObject;

namespace KV {

class Interface;
class Menu;
class Translator;

// Makes an editor's actions from a table of rows. Each row's action is created through the
// interface for the table's editors, texts and receiver, handed to the row's field and,
// as the row's place says, added to a menu and shown as a tool-button control of its name.
class KV_EXPORT ActionTable
{
public:
    enum Place {
        // An entry of the menu and a control.
        InMenu,
        ControlOnly,
        // Neither: the owner puts the action where it belongs.
        ActionOnly,
        // No action: a separator of the menu.
        Separator,
    };

    struct Row
    {
        Place place = InMenu;
        const char* name = nullptr;
        unsigned textId = 0;
        bool checkable = false;
        // The receiver's slot the action runs, or null.
        const char* slot = nullptr;
        // The receiver's signal that enables and disables the action, or null.
        const char* enable = nullptr;
        // Gets the action made, null when the interface made none.
        QAction** field = nullptr;
        // The row is left out while no extension of this type is registered.
        std::optional<Extension::Type> needs = std::nullopt;
    };

    // The interface and the receiver outlive the table; `editors` is a null-terminated list.
    ActionTable(Interface& iface, const char* const* editors, const Translator* texts, QObject* receiver);

    // Makes the rows in their order; a null menu takes no entries. Returns the actions made,
    // in row order; a row whose action the interface did not make gets no control.
    QList<QAction*> make(std::initializer_list<Row> rows, Menu* menu) const;

private:
    Interface& m_interface;
    const char* const* m_editors;
    const Translator* m_texts;
    QObject* m_receiver;
};

} // namespace KV
