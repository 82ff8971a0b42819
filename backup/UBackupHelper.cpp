#include "backup/UBackupHelper.h"
