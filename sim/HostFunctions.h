// Declarations of the 36 exported host functions (defined in HostFunctions.cpp),
// for callers inside the host's own program such as tests.
#pragma once

#include "agsi/agsi.h"

#include <type_traits>

extern "C" {
#define AGSI_DECLARE_HOST_FUNCTION(name) std::remove_pointer_t<name##_t> name;
AGSI_HOST_FUNCTIONS(AGSI_DECLARE_HOST_FUNCTION)
#undef AGSI_DECLARE_HOST_FUNCTION
}
