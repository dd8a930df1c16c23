// What a request to the board asks, read from its method, path, query and body size alone: a pure
// function, so the fuzzer can drive it and every refusal is decided before anything is stored or replayed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace board {

inline constexpr std::string_view kBoardId = "cvaltrim_highscore";
// A client makes its install id once, at random: 32 lowercase hexadecimal characters (128 bits).
inline constexpr size_t kInstallIdLength = 32;
bool isInstallId(std::string_view id);

enum class Window : uint8_t { All = 0, Day = 1, Week = 2 };
const char* windowName(Window w);

enum class Route : uint8_t { Submit, Read };

struct Request {
    // 0 when the request may go on; otherwise the status to answer with and why.
    int status = 0;
    std::string error;
    Route route = Route::Read;
    std::string install;  // empty: none given (reading only)
    Window window = Window::All;
};

// `path` without its query; `query` the raw text after '?', percent-encoded as it came.
Request parseRequest(std::string_view method, std::string_view path, std::string_view query, size_t bodyBytes,
                     size_t maxBodyBytes);

// The value of `name` in a query (decoded), and whether it was there. A name given twice is an error.
enum class QueryLookup { Missing, Found, Repeated, Malformed };
QueryLookup queryValue(std::string_view query, std::string_view name, std::string& value);

}  // namespace board
