// The leaderboard's request parsing: any method, path, query and body size give a status the board
// answers with (or go on with an install id of the right form), never a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "server/request.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5) return 0;
    static const char* const methods[] = {"GET", "POST", "PUT", "DELETE", "HEAD", ""};
    const char* method = methods[data[0] % 6];
    const size_t body =
        (static_cast<size_t>(data[1]) << 16 | static_cast<size_t>(data[2]) << 8 | data[3]) * 8;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 4, size - 4);
    // Path and query split at the first '?', as a request target is.
    const size_t q = rest.find('?');
    const std::string_view path = rest.substr(0, q);
    const std::string_view query = q == std::string_view::npos ? std::string_view() : rest.substr(q + 1);
    const board::Request r = board::parseRequest(method, path, query, body, 1024 * 1024);
    switch (r.status) {
        case 0:
            if (r.route == board::Route::Submit && !board::isInstallId(r.install)) std::abort();
            if (!r.install.empty() && !board::isInstallId(r.install)) std::abort();
            if (r.route == board::Route::Submit && (body == 0 || body > 1024 * 1024)) std::abort();
            break;
        case 400:
        case 404:
        case 405:
        case 413:
            if (r.error.empty()) std::abort();
            break;
        default:
            std::abort();
    }
    std::string value;
    board::queryValue(query, "install", value);
    return 0;
}
