#pragma once

#include <QStringList>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace EngineTest {

// The files of the content and corpus fixture sets whose names match the patterns (case
// ignored), each set's sorted, content first.
std::vector<std::string> fixtureFiles(const QStringList& patterns);

// A text file as the editor reads it: UTF-8 where it is valid, else Latin-1; no BOM.
QString fixtureText(const QString& path);

// A test name from a file's index and base name.
std::string fixtureTestName(const testing::TestParamInfo<std::string>& info);

} // namespace EngineTest
