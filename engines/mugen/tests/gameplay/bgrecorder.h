/*
 * Turns the row notifications of a debugger list into strings and appends them to one vector in
 * the order they arrive, so a test can compare a whole sequence of changes at once.
 */
#pragma once

#include "debugdata/mdebuglistobserver.h"

#include <string>
#include <vector>

namespace BGTest {

// Writes down what a debugger list reports: "+row,first,count" and "-row,count".
class ListRecorder : public MDebugListObserver
{
public:
    explicit ListRecorder(ListType kind = BackgroundElements) : MDebugListObserver(kind, 0, 0) {}
    void itemRemoved(int position, int count) override
    {
        events.push_back("-" + std::to_string(position) + "," + std::to_string(count));
    }
    void itemAdded(int position, int first, int count) override
    {
        events.push_back("+" + std::to_string(position) + "," + std::to_string(first) + "," + std::to_string(count));
    }
    // Nothing here empties it: entries pile up until a test clears them.
    std::vector<std::string> events;
};

} // namespace BGTest
