// The state of the walk-through. It lives outside the window, as long as
// the process; Start and Stop never reset Mass or Force.
#pragma once

extern int StepNo;     // Next presses since the last Start or Stop
extern double Mass;    // m; written only by a successful input step
extern double Force;   // F; written only by a successful product step
