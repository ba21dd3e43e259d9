// dorvak: the command that cuts the fifteen pieces of the cut plan out of the
// first disk of a D88 image into the current directory.
#pragma once

// Runs dorvak with the command line `argv`; returns its exit status.
int RunDorvak(int argc, char** argv);
