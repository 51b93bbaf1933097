#pragma once

// The fetcher of WebAccess.h on Qt's network library. It is built into its own module
// (libseekstrip-network.so), which the program loads on first use; tests and benchmarks
// link it directly.

#include "platform/WebAccess.h"

#include <memory>

namespace platform::net {

std::unique_ptr<Fetcher> CreateNetworkFetcher();

// A redirect the fetcher follows: to http or https, and never from https to http.
bool IsAllowedRedirect(const QUrl& from, const QUrl& to);

} // namespace platform::net
