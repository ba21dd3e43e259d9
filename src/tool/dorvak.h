// dorvak: the command that cuts the fifteen pieces of the cut plan out of the
// first disk of a D88 image into the current directory.
#pragma once

// Runs dorvak with the command line `argv`; returns its exit status.
int RunDorvak(int argc, char** argv);

struct PlanResult;

// What dorvak does with the image at `path`, cutting disk `disk` of it (the
// command always cuts the first, 0): opens it, runs the plan, tells a file
// that holds no disk, and returns the exit status. With `result`, what the
// plan did is left there too.
int CutDisk(const char* path, int disk, PlanResult* result = nullptr);
