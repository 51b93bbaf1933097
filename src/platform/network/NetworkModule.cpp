// The network module's entry point (WebAccess.h): one fetcher for the program's whole run.

#include "platform/network/NetworkFetcher.h"

extern "C" Q_DECL_EXPORT platform::net::Fetcher* seekstrip_create_network_fetcher() {
    return platform::net::CreateNetworkFetcher().release();
}
