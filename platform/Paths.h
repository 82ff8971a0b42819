#pragma once
// Path conventions of the running platform.

// Separator that folder joins put between a folder and a name: '\\' on Windows, '/' elsewhere.
char PathDelim();
