// dorvak: cuts the driver, the IPL fragment and the MUS blocks out of the
// first disk of a D88 image into the current directory.
#include "dorvak.h"

int main(int argc, char** argv) { return RunDorvak(argc, argv); }
