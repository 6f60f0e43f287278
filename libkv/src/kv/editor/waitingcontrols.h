#pragma once

#include "kv/core/interface.h"

namespace KV {

// Controls an editor makes on its first showing rather than at construction, so that an
// editor a start does not show costs nothing until it is shown.
class WaitingControls
{
public:
    bool waiting() const { return m_waiting; }
    void defer() { m_waiting = true; }
    // Runs the editor's `create` once, if the controls wait, and has the interface lay them
    // into the editor's panel; false when none were waiting.
    template <class EditorType>
    bool make(EditorType& editor, void (EditorType::*create)(), Interface* interface)
    {
        if (!m_waiting)
            return false;
        m_waiting = false;
        (editor.*create)();
        if (interface)
            interface->controlsMade(editor);
        return true;
    }

private:
    bool m_waiting = false;
};

} // namespace KV
