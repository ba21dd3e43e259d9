// d88ls: lists what a D88 image holds, as text, one record a line, or as one
// JSON document with the same facts.
#pragma once

// Runs d88ls with the command line `argv`; returns its exit status.
int RunD88ls(int argc, char** argv);
