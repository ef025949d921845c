// SIGINT and SIGTERM during a batch: the first stops new files from starting and lets the
// running ones finish; the second abandons the running ones too. The handlers only set
// flags; workers look at them between files and on every read and write.
#pragma once

namespace qaw::tool {

// Installs the handlers, and ignores SIGXFSZ so that a write beyond the file size limit
// fails with EFBIG (and that file fails) instead of killing the process.
void installInterruptHandlers();

bool stopRequested();     // at least one signal came
bool abandonRequested();  // a second one came
// 128 + the first signal's number, or 0 when none came.
int interruptStatus();
// The first signal's name ("SIGINT"), or empty.
const char *interruptName();

}  // namespace qaw::tool
