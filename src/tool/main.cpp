// dorvak: cuts the driver, the IPL fragment and the MUS blocks out of the
// first disk of a D88 image into the current directory.
#include "dorvak.h"

#ifdef _WIN32
#include "../console/standard_streams.h"

// Windows gives the arguments as UTF-16, so that any name reaches the program.
int wmain(int argc, wchar_t** argv) { return RunDorvak(argc, Utf8Arguments(argc, argv)); }
#else
int main(int argc, char** argv) { return RunDorvak(argc, argv); }
#endif
