// The real program started as a child process with the driver on its standard input and output.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

extern char** environ;

namespace process_testing {

class DrivenProcess {
  public:
    // Starts `hoopstreak --headless --drive` with these extra arguments.
    explicit DrivenProcess(std::vector<std::string> args) {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) return;
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, in[0], 0);
        posix_spawn_file_actions_adddup2(&fa, out[1], 1);
        posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addclose(&fa, in[1]);
        posix_spawn_file_actions_addclose(&fa, out[0]);
        std::vector<std::string> all = {HOOPSTREAK_BINARY, "--headless", "--drive"};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, HOOPSTREAK_BINARY, &fa, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&fa);
        close(in[0]);
        close(out[1]);
        toChild_ = fdopen(in[1], "w");
        fromChild_ = fdopen(out[0], "r");
    }
    ~DrivenProcess() {
        if (toChild_) fclose(toChild_);
        if (fromChild_) fclose(fromChild_);
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    bool started() const { return pid_ > 0 && toChild_ && fromChild_; }
    pid_t pid() const { return pid_; }

    // Sends a command and collects the answer's lines up to and including "ok" or "error: ...".
    std::vector<std::string> command(const std::string& line) {
        send(line);
        return answer();
    }
    // Bytes as they are, no newline added.
    void sendRaw(const std::string& bytes) {
        std::fwrite(bytes.data(), 1, bytes.size(), toChild_);
        std::fflush(toChild_);
    }
    void send(const std::string& line) {
        std::fprintf(toChild_, "%s\n", line.c_str());
        std::fflush(toChild_);
    }
    std::vector<std::string> answer() {
        std::vector<std::string> lines;
        char buf[4096];
        while (std::fgets(buf, sizeof buf, fromChild_)) {
            std::string l(buf);
            while (!l.empty() && (l.back() == '\n' || l.back() == '\r'))
                l.pop_back();
            lines.push_back(l);
            if (l == "ok" || l.rfind("error: ", 0) == 0) break;
        }
        return lines;
    }
    // Kills the program at once, wherever it is.
    void killNow() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }
    // Closes its input and waits for it to end; its exit status.
    int finish() {
        if (toChild_) {
            fclose(toChild_);
            toChild_ = nullptr;
        }
        int status = 0;
        if (pid_ > 0) waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

  private:
    pid_t pid_ = -1;
    FILE* toChild_ = nullptr;
    FILE* fromChild_ = nullptr;
};

}  // namespace process_testing
