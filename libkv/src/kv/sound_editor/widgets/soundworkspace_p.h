#pragma once

#include <QObject>

namespace KV {

class AudioSampleWidget;
class Interface;
class SoundWorkspace;

class SoundWorkspacePrivate : public QObject
{
    Q_OBJECT

public:
    SoundWorkspacePrivate(Interface& iface, SoundWorkspace& workspace);
    ~SoundWorkspacePrivate() override;

    Interface& iface;
    SoundWorkspace& workspace;
    // Without a parent: the main window places it.
    AudioSampleWidget* widget;

public slots:
    void sampleChanged();
};

} // namespace KV
