/*
 * Publishes the code document, its text cursor and the basic node classes to Lua.
 * registerCodeBaseScriptClasses passes one table through three helpers, which add the types and,
 * beside them, the enumerations their methods and properties use. Most members are bound straight
 * to the C++ method; lambdas stand where arguments are adapted, an enum becomes a number or an
 * index is checked. A property given a single accessor has no setter.
 */
#include "kv/script/scriptclasses.h"

#include "kv/code/codedocument.h"
#include "kv/code/namedcode.h"
#include "kv/code/parentcode.h"
#include "kv/project/projectfile.h"
#include "kv/script/luastate.h"
#include "kv/script/nodeguard.h"
#include "kv/script/scriptvalues.h"

namespace KV {

namespace {

void registerCursor(LuaTable& table)
{
    // A script's line is a text block here, so lineNumber starts at 0 and does not count soft
    // wraps. In selectedCode, Qt separates lines with U+2029 instead of a newline.
    table.valueType<QTextCursor>("CodeCursor")
        .notConstructible()
        .property("atLineStart", &QTextCursor::atBlockStart)
        .property("atLineEnd", &QTextCursor::atBlockEnd)
        .property("atStart", &QTextCursor::atStart)
        .property("atEnd", &QTextCursor::atEnd)
        .property("lineNumber", &QTextCursor::blockNumber)
        .property("columnNumber", &QTextCursor::columnNumber)
        .property("position", &QTextCursor::position,
                  [](QTextCursor& cursor, int position) { cursor.setPosition(position); })
        .property("selectedCode", &QTextCursor::selectedText)
        .method("movePosition",
                [](QTextCursor& cursor, QTextCursor::MoveOperation operation, QTextCursor::MoveMode mode, int count) {
                    // Passes on Qt's result, which is false when not all steps could be made, for
                    // example three characters forward with one left in the document.
                    return cursor.movePosition(operation, mode, count);
                })
        .method("select", [](QTextCursor& cursor, QTextCursor::SelectionType type) { cursor.select(type); })
        .method("clearSelection", &QTextCursor::clearSelection)
        .method("removeSelectedCode", &QTextCursor::removeSelectedText)
        .method("insertCode", [](QTextCursor& cursor, const QString& text) { cursor.insertText(text); });
    // PreviousLine, NextLine and EndOfLine stand for Qt's block operations, so they go by whole
    // lines of code however these are wrapped on screen.
    table.setEnumeration("MoveOperation", {{"NoMove", QTextCursor::NoMove},
                                           {"Start", QTextCursor::Start},
                                           {"StartOfLine", QTextCursor::StartOfLine},
                                           {"StartOfWord", QTextCursor::StartOfWord},
                                           {"PreviousLine", QTextCursor::PreviousBlock},
                                           {"PreviousCharacter", QTextCursor::PreviousCharacter},
                                           {"PreviousWord", QTextCursor::PreviousWord},
                                           {"End", QTextCursor::End},
                                           {"EndOfLine", QTextCursor::EndOfBlock},
                                           {"EndOfWord", QTextCursor::EndOfWord},
                                           {"NextLine", QTextCursor::NextBlock},
                                           {"NextCharacter", QTextCursor::NextCharacter},
                                           {"NextWord", QTextCursor::NextWord}});
    // KeepAnchor selects while moving: from position 5, NextCharacter with a count of 3 selects
    // the text from 5 to 8. MoveAnchor drops the selection.
    table.setEnumeration("MoveMode", {{"MoveAnchor", QTextCursor::MoveAnchor}, {"KeepAnchor", QTextCursor::KeepAnchor}});
    // Qt's BlockUnderCursor is not offered under any name.
    table.setEnumeration("SelectionType", {{"Document", QTextCursor::Document},
                                           {"LineUnderCursor", QTextCursor::LineUnderCursor},
                                           {"WordUnderCursor", QTextCursor::WordUnderCursor}});
}

void registerDocument(LuaTable& table)
{
    // The codec setter hands over a pointer into the name argument, which stays valid only as long
    // as that argument lives.
    table.usertype<CodeDocument>("CodeDocument")
        .base<ProjectFile>()
        .property("cursor", &CodeDocument::cursor)
        .property("codec", &CodeDocument::codecName,
                  [](CodeDocument* document, const QByteArray& name) { document->setCodec(name.constData()); })
        .property("title", &CodeDocument::title, &CodeDocument::setTitle)
        .property("syntaxHighlight", &CodeDocument::hasSyntaxHighlight, &CodeDocument::setSyntaxHighlight)
        .method("fromString", &CodeDocument::fromString)
        .method("insertCode", &CodeDocument::insert)
        .method("insertCodeOnCursor", &CodeDocument::insertOnCursor)
        .method("insertCodeAfter", &CodeDocument::insertAfter)
        .method("insertCodeBefore", &CodeDocument::insertBefore);
}

void registerNodes(LuaTable& table)
{
    // Each node type here names a guard instantiated for its own class, and a new node type should
    // follow suit. The type property is cast to a plain number, to be compared with NodeType.
    table.usertype<CodeNode>("CodeNode")
        .guard(&NodeGuard::make<CodeNode>)
        .property("type", [](const CodeNode* node) { return quint32(node->type()); })
        .property("lineNo", &CodeNode::lineNo)
        .property("firstLineNo", &CodeNode::firstLine)
        .property("lastLineNo", &CodeNode::lastLine)
        .property("code", &CodeNode::code)
        .property("document", &CodeNode::document)
        .property("parent", [](const CodeNode* node) { return node->parent(); })
        .property("previous", [](const CodeNode* node) { return node->previous(); })
        .property("next", [](const CodeNode* node) { return node->next(); })
        .method("select", &CodeNode::select)
        .method("selectAll", &CodeNode::selectAll)
        .method("remove", &CodeNode::remove);
    // Gives script names to the numbers of the type property. A kind added to CodeNode needs an
    // entry here, or scripts see a number without a name.
    table.setEnumeration("NodeType", {{"Root", CodeNode::Root},
                                      {"Group", CodeNode::Group},
                                      {"Value", CodeNode::Value},
                                      {"Animation", CodeNode::Animation},
                                      {"Frame", CodeNode::Frame},
                                      {"HitBox", CodeNode::HitBox}});
    table.usertype<ParentCode>("ParentCode")
        .guard(&NodeGuard::make<ParentCode>)
        .base<CodeNode>()
        .method("childCount", &ParentCode::childCount)
        .method("childAt",
                [](const ParentCode* node, unsigned index) {
                    // Indexes start at 0. With three children, 0 to 2 give a child, while 3 gives
                    // null and childAt is not called.
                    return index < node->childCount() ? node->childAt(index) : nullptr;
                })
        .method("childIndex", &ParentCode::childIndex);
    // Names no CodeNode base, so a class that is both a node and named has to list both. The
    // script's text property is the C++ name, and it can be written; displayName can only be read.
    table.usertype<NamedCode>("NamedCode")
        .guard(&NodeGuard::make<NamedCode>)
        .property("displayName", &NamedCode::displayName)
        .property("text", &NamedCode::name, &NamedCode::setName);
}

} // namespace

// All three helpers write into the same table, so type and enumeration names must differ across
// them.
void registerCodeBaseScriptClasses(LuaTable& table)
{
    registerCursor(table);
    registerDocument(table);
    registerNodes(table);
}

} // namespace KV
