#pragma once
// The result of a speech operation: the program's one status type.

#include "state/status.h"

namespace speech {

using Status = ::Status;

} // namespace speech
