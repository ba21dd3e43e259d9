// d88: the operations on whole D88 images.
#include "d88.h"

#ifdef _WIN32
#include "../console/standard_streams.h"

// Windows gives the arguments as UTF-16, so that any name reaches the program.
int wmain(int argc, wchar_t** argv) { return RunD88(argc, Utf8Arguments(argc, argv)); }
#else
int main(int argc, char** argv) { return RunD88(argc, argv); }
#endif
