/*
 * Checks a request in a fixed order and turns it into a Request, or into a refusal with the HTTP
 * status and reason to send. parseRequest settles the route, method and board first, then asks
 * queryValue for the parameters that route uses, and looks at the body size last; the first
 * failure is the answer. Nothing here keeps state between calls.
 */
#include "request.h"

namespace board {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Percent-decoding as a query has it ('+' is a space). False on a cut or bad escape.
bool decode(std::string_view in, std::string& out) {
    out.clear();
    for (size_t i = 0; i < in.size(); ++i) {
        const char c = in[i];
        if (c == '+') {
            out.push_back(' ');
        } else if (c == '%') {
            // Both digits must be there: "%4" stops here, as 0 + 2 reaches the size of 2, while
            // "%41" goes on and gives 'A'.
            if (i + 2 >= in.size()) return false;
            const int hi = hexValue(in[i + 1]), lo = hexValue(in[i + 2]);
            if (hi < 0 || lo < 0) return false;
            out.push_back(static_cast<char>(hi * 16 + lo));
            i += 2;
        } else {
            out.push_back(c);
        }
    }
    return true;
}

Request refuse(int status, std::string why) {
    Request r;
    r.status = status;
    r.error = std::move(why);
    return r;
}

}  // namespace

// Uppercase digits are refused, not folded, so an id has a single spelling and cannot count as two
// installs.
bool isInstallId(std::string_view id) {
    if (id.size() != kInstallIdLength) return false;
    for (char c : id)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

const char* windowName(Window w) {
    switch (w) {
        case Window::Day:
            return "day";
        case Window::Week:
            return "week";
        case Window::All:
            break;
    }
    return "all";
}

// Walks on to the end after a match, since a second one turns the result into Repeated. Names are
// decoded before they are compared, so "%69nstall" is install too. Use value only when the result
// is Found: it is untouched on Missing and holds the first match on Repeated.
QueryLookup queryValue(std::string_view query, std::string_view name, std::string& value) {
    QueryLookup found = QueryLookup::Missing;
    std::string key, decoded;
    while (!query.empty()) {
        const size_t amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        // Without another '&' the rest becomes empty, which ends the loop.
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        if (pair.empty()) continue;
        const size_t eq = pair.find('=');
        if (!decode(pair.substr(0, eq), key)) return QueryLookup::Malformed;
        if (key != name) continue;
        if (found == QueryLookup::Found) return QueryLookup::Repeated;
        // A name without '=' counts as found, with an empty value.
        if (!decode(eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1), decoded))
            return QueryLookup::Malformed;
        value = decoded;
        found = QueryLookup::Found;
    }
    return found;
}

Request parseRequest(std::string_view method, std::string_view path, std::string_view query, size_t bodyBytes,
                     size_t maxBodyBytes) {
    constexpr std::string_view prefix = "/v1/boards/";
    if (path.substr(0, prefix.size()) != prefix) return refuse(404, "no such route");
    std::string_view rest = path.substr(prefix.size());
    const size_t slash = rest.find('/');
    const std::string_view board = rest.substr(0, slash);
    // The tail keeps its slash: "x/runs" gives "x" and "/runs", "x" gives an empty tail, and "x/"
    // gives "/", which is no route.
    const std::string_view tail = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);

    Request r;
    if (tail == "/runs") {
        if (method != "POST") return refuse(405, "runs are submitted with POST");
        r.route = Route::Submit;
    } else if (tail.empty()) {
        if (method != "GET") return refuse(405, "a board is read with GET");
        r.route = Route::Read;
    } else {
        return refuse(404, "no such route");
    }
    if (board != kBoardId) return refuse(404, "no such board");

    std::string value;
    switch (queryValue(query, "install", value)) {
        case QueryLookup::Malformed:
            return refuse(400, "the query is malformed");
        case QueryLookup::Repeated:
            return refuse(400, "install is given more than once");
        // Reading without an install is allowed and leaves r.install empty; a submission has to be
        // credited to one.
        case QueryLookup::Missing:
            if (r.route == Route::Submit) return refuse(400, "install is missing");
            break;
        case QueryLookup::Found:
            if (!isInstallId(value))
                return refuse(400, "install must be 32 lowercase hexadecimal characters");
            r.install = value;
            break;
    }

    // The window is looked up for reads only; a submission counts towards all three, so a window
    // in its query is not looked at.
    if (r.route == Route::Read) {
        switch (queryValue(query, "window", value)) {
            case QueryLookup::Malformed:
                return refuse(400, "the query is malformed");
            case QueryLookup::Repeated:
                return refuse(400, "window is given more than once");
            case QueryLookup::Missing:
                r.window = Window::All;
                break;
            case QueryLookup::Found:
                if (value == "day") {
                    r.window = Window::Day;
                } else if (value == "week") {
                    r.window = Window::Week;
                } else if (value == "all") {
                    r.window = Window::All;
                } else {
                    return refuse(400, "window must be day, week or all");
                }
                break;
        }
        if (bodyBytes != 0) return refuse(400, "a board read takes no body");
    } else {
        if (bodyBytes > maxBodyBytes) return refuse(413, "the record is larger than its limit");
        if (bodyBytes == 0) return refuse(400, "the body must be a run record");
    }
    return r;
}

}  // namespace board
