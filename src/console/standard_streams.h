// The standard streams and the command line of dorvak and d88ls: what both
// programs do with them before they open any file, how text reaches a
// console, and how they tell that the reader of their output went away.
#pragma once

#include <cstdint>
#include <cstdio>

#ifdef _WIN32
#include <cwchar>
#endif

// A standard stream the program was started without gets a placeholder
// descriptor that refuses writes, so that no file opened later (the image, an
// output) takes its number and receives console text, and a lost line is
// reported as lost.
void HoldStandardDescriptors();

#ifdef _WIN32
// The program's arguments, as Windows gives them in UTF-16, in UTF-8: the
// form in which the programs pass names on and the reader opens them. The
// strings live until the program ends.
char** Utf8Arguments(int argc, wchar_t** argv);
#endif

// True when `stream` is a Windows console whose output code page is not 932,
// which shows Japanese text only when it is written as text.
bool IsNonJapaneseConsole(FILE* stream);

// Writes UTF-8 `text` to the console behind `stream` as text (WriteConsoleW);
// false when `stream` is no console, and then nothing is written.
bool WriteConsoleText(FILE* stream, const char* text);

// True when the text the programs print is read as UTF-8: elsewhere when the
// locale's character set (LC_ALL, LC_CTYPE, LANG) is UTF-8, or, when that
// locale is not installed, when its name says UTF-8 ("ja_JP.UTF-8",
// "C.utf8"); on Windows always, since the programs take their arguments, and
// so names, as UTF-8.
bool TextIsUtf8();

#ifndef _WIN32
// The locale name that decides the character set, as setlocale reads the
// environment: the first of LC_ALL, LC_CTYPE and LANG that is set and not
// empty, or "".
const char* CharacterLocaleName();

// True when a locale name's character set part, after the '.' and before
// any '@', is UTF-8 as locale names spell it ("UTF-8", "utf8"): the letters
// u, t, f, 8 in any case, hyphens aside. TextIsUtf8 asks it for a locale
// that is not installed.
bool LocaleNameSaysUtf8(const char* name);
#endif

// True when a write to `stream` that failed with `error` (an errno value)
// failed because the reader of a pipe went away: a program then stops
// quietly with a non-zero status, as SIGPIPE would end it.
bool ReaderWentAway(FILE* stream, int error);

// Writes out what is left of standard output (a listing, the help, the
// version); false, with "PROGRAM: cannot write the WHAT: REASON" on standard
// error, when any of it could not be written. A reader that went away is
// not told: the program just ends with a non-zero status, as SIGPIPE would
// end it.
bool FlushOutput(const char* program, const char* what);

// Writes a path as it was typed: every byte as it is, but control bytes, the
// UTF-8 of controls a terminal would obey (C1, and the bidirectional
// overrides and isolates), and bytes that the console can't read (anything
// but whole UTF-8 sequences, or anything past ASCII when the console does not
// read UTF-8), which are written \xNN. A Windows console is given the path as
// text.
void PrintPath(FILE* out, const char* path);

// Writes a path as a field of a tab-separated line: as PrintPath does, and
// each backslash doubled, so that no two paths give the same field (a tab
// is written \x09, a backslash followed by x09 \\x09) and every field reads
// back as its path.
void PrintPathField(FILE* out, const char* path);

// How ShownPath gives a path: as typed, or as a field of a line.
enum class PathForm { kAsTyped, kField };

// The text PrintPath (or, for kField, PrintPathField) writes for `path` on a
// console that reads UTF-8 when `utf8`, up to the longest Windows path with
// each byte escaped. It lives until the next call.
const char* ShownPath(const char* path, bool utf8, PathForm form = PathForm::kAsTyped);

// `value` in decimal with a comma between groups of three digits ("2,056"),
// as the programs' sentences give sizes.
const char* GroupedNumber(int64_t value, char (&text)[32]);

// The noun of a count in the programs' sentences: `one` for a count of 1,
// `many` for any other ("0 bytes", "1 byte", "2 bytes").
inline const char* CountNoun(int64_t count, const char* one, const char* many) { return count == 1 ? one : many; }
