// The standard streams of dorvak and d88ls: what both programs do with them
// before they open any file, and how they tell that a write failed.
#pragma once

// A standard stream the program was started without gets a placeholder
// descriptor that refuses writes, so that no file opened later (the image, an
// output) takes its number and receives console text, and a lost line is
// reported as lost.
void HoldStandardDescriptors();
