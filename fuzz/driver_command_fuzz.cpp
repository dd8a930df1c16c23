// Feeds arbitrary lines to the driver's command reader: it must answer every line with a command or an
// error, and a command it accepts must hold values in their documented ranges.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/driver_command.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    while (start <= input.size()) {
        size_t end = input.find('\n', start);
        std::string line = input.substr(start, end == std::string::npos ? std::string::npos : end - start);
        app::DriverCommand c;
        std::string error;
        if (app::parseDriverCommand(line, c, error)) {
            using K = app::DriverCommand::Kind;
            if (c.kind == K::Step && (c.frames < 0 || c.frames > app::kMaxStepFrames || !(c.dt >= 0) ||
                                      c.dt > app::kMaxStepSeconds))
                std::abort();
            if (c.kind == K::Touch && (c.id < 0 || c.id > app::kMaxTouchId)) std::abort();
            if (c.kind == K::Node && c.tags.empty()) std::abort();
        } else if (error.empty()) {
            std::abort();  // a refusal always says why
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return 0;
}
