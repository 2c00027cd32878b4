#pragma once

// The local test server lives in tests/support; this name stays for the shell's tests.
#include "tests/support/LocalHttpServer.h"
