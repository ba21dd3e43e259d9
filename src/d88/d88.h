// d88: the operations on whole D88 images, one subcommand each.
#pragma once

#include <cstdio>
#include <string>

// Runs d88 with the command line `argv`; returns its exit status.
int RunD88(int argc, char** argv);

// The subcommands, each with the arguments after its name.
int RunVerify(int argc, char** argv);
int RunDat(int argc, char** argv);
int RunSplit(int argc, char** argv);
int RunJoin(int argc, char** argv);
int RunFix(int argc, char** argv);
int RunExport(int argc, char** argv);
int RunImport(int argc, char** argv);
int RunDiff(int argc, char** argv);

// `text` as a JSON string: UTF-8 as it is, the quote, the backslash and
// control bytes escaped, and a byte that is no part of a UTF-8 character
// as \u00NN.
void PrintJsonString(FILE* out, const std::string& text);

// The length of the whole UTF-8 character that starts at `at` of `text`,
// or 0 when none does.
size_t Utf8Length(const std::string& text, size_t at);
