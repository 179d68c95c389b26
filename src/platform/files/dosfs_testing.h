// For tests: the steps of replacing a file made to fail, and named temporary files.
#pragma once

namespace kestralo {

// The steps of replacing a file that can be made to fail.
enum FileStep { step_write, step_flush, step_rename };
// Makes the `nth` call (1-based, counted from now) of `step` fail; 0 lets it succeed.
void failFileStep(FileStep step, int nth);
void clearFileFaults();
// False makes every temporary file a named one, as on a file system that has no
// unnamed files.
void useUnnamedTemps(bool use);

} // namespace kestralo
