// What the main window calls of parts not built yet: each does the least that keeps the caller right.
#include "PendingServices.h"

namespace PendingServices {

void CloseMidiIn() {}

void CloseMidiOut() {}

}  // namespace PendingServices
