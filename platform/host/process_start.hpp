// What every program does first, before it opens a file or prints a byte.
#pragma once

namespace platform::host {

// Descriptors 0, 1 and 2 are made open: one that the program was started
// without gets /dev/null, opened the other way round (standard input for
// writing, the outputs for reading), so that the program reads and writes
// there as it would on a closed descriptor and, above all, the next file it
// opens does not become its standard error, where a beep would land in it.
// SIGXFSZ is ignored: past a file-size limit (`ulimit -f`) a write then
// fails as on a full disk and is reported as such, instead of the signal
// ending the program with a file cut short.
void start_host_process();

}  // namespace platform::host
