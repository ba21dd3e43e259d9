// d88ls: shows what a D88 image holds.
#include "d88ls.h"

#ifdef _WIN32
#include "../console/standard_streams.h"

// Windows gives the arguments as UTF-16, so that any name reaches the program.
int wmain(int argc, wchar_t** argv) { return RunD88ls(argc, Utf8Arguments(argc, argv)); }
#else
int main(int argc, char** argv) { return RunD88ls(argc, argv); }
#endif
