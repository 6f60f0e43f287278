#pragma once

#include <QCoreApplication>

// The one T of a benchmark run, shared by its benchmarks: made on first use and deleted when
// the application ends, while Qt still works (textures, pixmaps). The application's end
// routines run newest first, so a T goes before what it took from those made before it.
template <class T>
T& runShared()
{
    static T* shared = [] {
        T* made = new T;
        qAddPostRoutine([] { delete shared; });
        return made;
    }();
    return *shared;
}
