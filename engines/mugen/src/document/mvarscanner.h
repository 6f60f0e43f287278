#pragma once

namespace KV {
class CodeDocument;
}

class MVarUsage;

// Finds the variables that the controllers of each definition block of a state or command
// file write. Controllers and definitions come from the node tree; the lines under a
// controller are read as raw text, commented-out lines included. An aid for the author: it
// knows the common written forms of an assignment and evaluates nothing.
class MVarScanner
{
public:
    // Empties `usage` and fills it from the document.
    static void scan(const KV::CodeDocument& document, MVarUsage& usage);
};
