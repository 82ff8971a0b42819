#include "platform/Paths.h"

char PathDelim() { return '/'; }
