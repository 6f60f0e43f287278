#pragma once

#include "kv/code/codeparsersyntax.h"

// The report sink of the line being parsed.
using MParserSyntax = KV::CodeParserSyntax;
