// d88ls: shows what a D88 image holds.
#include "d88ls.h"

int main(int argc, char** argv) { return RunD88ls(argc, argv); }
