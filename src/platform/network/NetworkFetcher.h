#pragma once

// The fetcher of WebAccess.h on Qt's network library. It is built into its own module
// (libseekstrip-network.so), which the program loads on first use; tests and benchmarks
// link it directly.

#include "platform/WebAccess.h"

#include <memory>

namespace platform::web {

std::unique_ptr<Fetcher> CreateNetworkFetcher();

} // namespace platform::web
