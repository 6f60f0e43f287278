#pragma once

#include "mugenglobal.h"

#include <locale.h>

// The emulator's text helpers. Numbers in files are read with "." as the decimal point,
// whatever the process locale: every reader below parses in g_cLocale.

// The C (POSIX) locale for every category, from library load to unload.
extern locale_t g_cLocale;

// Lower-cases the text in place, byte by byte.
void strtolwr(char* text);
// Equal ignoring case.
bool strcmp_ci(const char* a, const char* b);
// The first n characters equal ignoring case; true for n <= 0, false when both texts end
// before n characters.
bool strncmp_ci(const char* a, const char* b, int n);
// Always false: the system's language is never taken; the buffer is left untouched.
bool systemLanguageCode(char* buffer);

// The text as a double rounded to float; 0 when nothing parses.
float strToReal32(const char* text);
// The text as a float; end receives the position after the number.
float strToReal32(const char* text, char** end);
double strToReal64(const char* text);
double strToReal64(const char* text, char** end);
// One value scanned with "%f" ("%lf"); the default unless exactly one value was read.
float strScanReal32(const char* text, float defaultValue);
double strScanReal64(const char* text, double defaultValue);
