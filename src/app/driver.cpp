/*
 * Answers commands one at a time: a line is read with a length cap, parsed, run, and closed with
 * ok or an error line. Nothing runs unless parsing succeeded, and an error does not end the loop.
 * Each answer is flushed before the next read, so a program at the other end of a pipe can wait
 * for it.
 */
#include "app/driver.h"

#include <istream>
#include <ostream>
#include <string>

#include "engine/director.h"

namespace app {

Driver::Driver(GameApp& game, engine::host::DesktopHost& host, Hooks hooks)
    : target_{game, host, std::move(hooks)} {}

namespace {

enum class Line { Read, TooLong, End };

// One line without its newline, kept only up to `cap` bytes: the rest of a longer one is read and dropped.
Line readLine(std::istream& in, std::string& line, size_t cap) {
    line.clear();
    std::streambuf* buf = in.rdbuf();
    bool any = false, tooLong = false;
    for (;;) {
        const int c = buf ? buf->sbumpc() : std::char_traits<char>::eof();
        if (c == std::char_traits<char>::eof()) {
            // Reading the buffer directly bypasses the stream's own state, so the end is recorded
            // by hand.
            in.setstate(std::ios::eofbit);
            // A last line without a newline still counts as a line.
            if (!any) return Line::End;
            break;
        }
        any = true;
        if (c == '\n') break;
        // A line of exactly `cap` bytes still fits; one byte more makes it too long.
        if (line.size() < cap)
            line.push_back(static_cast<char>(c));
        else
            tooLong = true;
    }
    if (!tooLong) return Line::Read;
    line.clear();
    line.shrink_to_fit();
    return Line::TooLong;
}

}  // namespace

void Driver::run(std::istream& in, std::ostream& out) {
    std::string line;
    for (Line got; (got = readLine(in, line, kMaxLineBytes)) != Line::End;) {
        if (got == Line::TooLong) {
            out << "error: line longer than " << kMaxLineBytes << " bytes; ignored\n";
            out.flush();
            continue;
        }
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
    // A game that has ended by itself also stops the loop, after its ok.
    return c.kind != DriverCommand::Kind::Quit && !engine::Director::getInstance()->isEnded();
}

}  // namespace app
