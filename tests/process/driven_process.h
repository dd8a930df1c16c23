// The real program started as a child process with the driver on its standard input and output.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace process_testing {

// How to start it besides the arguments: variables set ("NAME=value") or removed ("NAME"), and where its
// standard error goes.
struct Launch {
    std::vector<std::string> env;
    std::string stderrPath = "/dev/null";
    bool drive = true;  // false: the arguments alone, e.g. --headless --frames N
};

class DrivenProcess {
  public:
    // Starts `hoopstreak --headless --drive` with these extra arguments.
    explicit DrivenProcess(std::vector<std::string> args, const Launch& launch = {}) {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) return;
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, in[0], 0);
        posix_spawn_file_actions_adddup2(&fa, out[1], 1);
        posix_spawn_file_actions_addopen(&fa, 2, launch.stderrPath.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                         0644);
        posix_spawn_file_actions_addclose(&fa, in[1]);
        posix_spawn_file_actions_addclose(&fa, out[0]);
        std::vector<std::string> all = {HOOPSTREAK_BINARY, "--headless"};
        if (launch.drive) all.push_back("--drive");
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> env = environment(launch.env);
        std::vector<char*> envp;
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        if (posix_spawn(&pid_, HOOPSTREAK_BINARY, &fa, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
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
    // The last line of the answer: "ok", "error: ...", or "(no answer)" from a program that is gone.
    std::string reply(const std::string& line) {
        std::vector<std::string> lines = command(line);
        return lines.empty() ? "(no answer)" : lines.back();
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
    // Waits up to `limit` for it to end: its exit status, 128 + the signal that killed it, or -1 when it
    // was still running (it is killed then).
    int waitExit(std::chrono::seconds limit) {
        const auto until = std::chrono::steady_clock::now() + limit;
        int status = 0;
        while (pid_ > 0) {
            const pid_t got = waitpid(pid_, &status, WNOHANG);
            if (got == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            if (std::chrono::steady_clock::now() > until) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        killNow();
        return -1;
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
    static std::vector<std::string> environment(const std::vector<std::string>& changes) {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            env.emplace_back(*e);
        for (const std::string& c : changes) {
            const std::string name = c.substr(0, c.find('='));
            std::erase_if(env, [&](const std::string& e) { return e.rfind(name + "=", 0) == 0; });
            if (c.find('=') != std::string::npos) env.push_back(c);
        }
        return env;
    }

    pid_t pid_ = -1;
    FILE* toChild_ = nullptr;
    FILE* fromChild_ = nullptr;
};

}  // namespace process_testing
