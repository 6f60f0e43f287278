#pragma once

#include "codeparsersyntax.h"

// The report sink of the line being parsed.
using MParserSyntax = KV::CodeParserSyntax;
