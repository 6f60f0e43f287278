#pragma once

#include <QWidget>

namespace KVS {

// One page of a side panel, built by a workspace preset: scripts give it its layout.
class Panel : public QWidget
{
    Q_OBJECT

public:
    explicit Panel(QWidget* parent = nullptr) : QWidget(parent) {}
};

} // namespace KVS
