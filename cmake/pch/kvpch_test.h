// Precompiled for the test executables: the widget headers and the test framework, which
// nearly every test source includes and which costs about a second a file to parse.
#pragma once
#include "kvpch_gui.h"
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <gtest/gtest.h>
