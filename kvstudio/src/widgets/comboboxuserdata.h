#pragma once

#include <QObject>

// The item text ids of one control's combo box (ended by -1; not owned), its user data
// number 0.
class ComboBoxUserData : public QObjectUserData
{
public:
    explicit ComboBoxUserData(const int* ids) : m_ids(ids) {}

    const int* m_ids;
};
