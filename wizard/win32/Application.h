#pragma once
// The application's side of the Win32 face: the common controls, and the message loop that gives our
// windows the dialog keyboard (Tab, access keys, Return on the default button, Escape as Cancel).

#include <windows.h>

// Loads the common controls the windows are built from; once, before the first window.
void InitializeApplication();
// Handles one message taken from the queue.
void DispatchApplicationMessage(MSG& AMessage);
// Handles the messages that are waiting, then returns. A quit message stays in the queue for the loop.
void ProcessMessages();
// Throws away the keyboard and mouse input waiting for this thread's windows: what was typed or
// clicked before a question was on the screen must not answer it.
void DiscardPendingInput();
// Handles messages until the quit message; answers its exit code.
int RunMessageLoop();
