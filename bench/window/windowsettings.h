#pragma once

#include "managers/configmanager.h"
#include "shell/names.h"

#include <QVariant>

// The settings a benchmark's main window starts with, as the window tests set them: no
// question when a project closes, no backup at a load, no autosave. Put back to the defaults
// when it goes.
class WindowSettings
{
public:
    WindowSettings()
    {
        KVS::ConfigManager* store = KVS::ConfigManager::instance();
        store->loadDefaults();
        set(KVS::Names::confirmClose, false);
        set(KVS::Names::backupOnload, false);
        set(KVS::Names::autosaveInterval, 0);
    }
    ~WindowSettings() { KVS::ConfigManager::instance()->loadDefaults(); }
    WindowSettings(const WindowSettings&) = delete;
    WindowSettings& operator=(const WindowSettings&) = delete;

    void set(const char* key, const QVariant& value)
    {
        KVS::ConfigManager::instance()->values[QLatin1String(key)] = value;
    }
};
