/*
 * Checks how a command template is split into arguments and how numbered placeholders are found
 * and filled in, by running tables of cases. Splitting happens on construction and replacing works
 * on the split arguments, so a replacement cannot change where an argument ends.
 */
#include "kv/project/commandline.h"

#include <gtest/gtest.h>

namespace {

TEST(CommandLine, ArgumentsAndPlaceholdersOfTemplates)
{
    // Blanks and tabs separate arguments and runs of them count once; quotes join text, may start
    // inside a word, and keep an empty argument. Placeholders are listed once each and take at
    // most two digits, so "%123" holds number 12 followed by a 3, and a lone "%" is plain text.
    const struct
    {
        QString text;
        QStringList arguments;
        QList<int> placeholders;
    } cases[] = {
        {"%0 %0", {"%0", "%0"}, {0}},
        {"kfm  kfm   -s %0", {"kfm", "kfm", "-s", "%0"}, {0}},
        {"  %1\t%2  ", {"%1", "%2"}, {1, 2}},
        {"\"C:/Program Files/x\" %0", {"C:/Program Files/x", "%0"}, {0}},
        {"-p\"a b\"c %3", {"-pa bc", "%3"}, {3}},
        {"\"\" %0", {"", "%0"}, {0}},
        {"%1 %12 %1x%12", {"%1", "%12", "%1x%12"}, {1, 12}},
        {"%123 %", {"%123", "%"}, {12}},
        {"\"unclosed %0 rest", {"unclosed %0 rest"}, {0}},
        {"", {}, {}},
        {"no placeholders", {"no", "placeholders"}, {}},
    };
    for (const auto& row : cases) {
        const KV::CommandLine line(row.text);
        EXPECT_EQ(line.arguments(), row.arguments) << row.text.toStdString();
        EXPECT_EQ(line.placeholders(), row.placeholders) << row.text.toStdString();
    }
}

TEST(CommandLine, ReplacingTouchesWholePlaceholdersOnly)
{
    // Number 1 must not match the start of "%12", yet "%1x%12" has its first part replaced. A
    // leading zero is accepted, so "%05" is number 5.
    const struct
    {
        QString text;
        int number;
        QString replacement;
        QStringList arguments;
    } cases[] = {
        {"%1 %12 %1x%12", 1, "A", {"A", "%12", "Ax%12"}},
        {"%1 %12 %1x%12", 12, "B", {"%1", "B", "%1xB"}},
        // A replacement with blanks or a "%" stays one argument and is not read again.
        {"-s %0 %0", 0, "my stage %1", {"-s", "my stage %1", "my stage %1"}},
        {"%2 %20", 2, "x", {"x", "%20"}},
        {"%05", 5, "five", {"five"}},
    };
    for (const auto& row : cases) {
        // Replacing alters the object, so each case starts from a newly split line.
        KV::CommandLine line(row.text);
        line.replace(row.number, row.replacement);
        EXPECT_EQ(line.arguments(), row.arguments) << row.text.toStdString() << " / " << row.number;
    }
}

} // namespace
