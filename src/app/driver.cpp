#include "app/driver.h"

#include <istream>
#include <ostream>

#include "engine/director.h"

namespace app {

Driver::Driver(GameApp& game, engine::host::DesktopHost& host, Hooks hooks)
    : target_{game, host, std::move(hooks)} {}

void Driver::run(std::istream& in, std::ostream& out) {
    for (std::string line; std::getline(in, line);) {
        bool more = execute(line, out);
        out.flush();
        if (!more) return;
    }
}

bool Driver::execute(const std::string& line, std::ostream& out) {
    DriverCommand c;
    std::string error;
    if (!parseDriverCommand(line, c, error)) {
        out << "error: " << error << "\n";
        return true;
    }
    error = runDriverCommand(c, target_, out);
    if (!error.empty()) {
        out << "error: " << error << "\n";
        return true;
    }
    out << "ok\n";
    return c.kind != DriverCommand::Kind::Quit && !engine::Director::getInstance()->isEnded();
}

}  // namespace app
