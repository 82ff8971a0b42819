#pragma once
// What a second start of the Windows program does for the wizard that runs already.

// Brings the running wizard's window to the front, restored when it was minimised, with the dialog it
// shows on top. Finds nothing when the wizard runs in another session (its window is not on this
// desktop); answers whether it found it.
bool BringRunningWizardToFront();
