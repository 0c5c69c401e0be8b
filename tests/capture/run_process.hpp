// Runs a program and collects its exit status, standard output and error.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <thread>
#include <utility>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace ringzoom::testing {

struct ProcessResult {
    int status = -1;  // exit status, or 128 + signal
    std::string out, err;
    long max_rss_kb = 0;  // the child's peak resident memory
};

// What else a run may need: variables added to the environment, and a
// signal sent once it has run for a while.
struct RunOptions {
    std::vector<std::pair<std::string, std::string>> env;
    int signal = 0;
    int signal_after_ms = 0;
    bool output_to_terminal = false;  // standard output a pty's (what it gets is read from the other end)
    long long address_space_bytes = 0;  // ulimit -v, where not 0
};

inline std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline ProcessResult run_process(const std::vector<std::string>& argv, const RunOptions& options = {}) {
    char out_path[] = "/tmp/ringzoom-test-out-XXXXXX";
    char err_path[] = "/tmp/ringzoom-test-err-XXXXXX";
    const int out_fd = mkstemp(out_path), err_fd = mkstemp(err_path);
    int terminal = -1;
    if (options.output_to_terminal) {
        terminal = posix_openpt(O_RDWR | O_NOCTTY);
        grantpt(terminal);
        unlockpt(terminal);
    }
    const pid_t pid = fork();
    if (pid == 0) {
        if (terminal >= 0) {
            const int screen = open(ptsname(terminal), O_RDWR | O_NOCTTY);
            dup2(screen, out_fd);
        }
        dup2(out_fd, STDOUT_FILENO);
        dup2(err_fd, STDERR_FILENO);
        const int null_fd = open("/dev/null", O_RDONLY);
        dup2(null_fd, STDIN_FILENO);
        const rlimit no_core{0, 0};  // a test that ends a program by SIGQUIT wants no core file
        setrlimit(RLIMIT_CORE, &no_core);
        if (options.address_space_bytes > 0) {
            const rlimit room{static_cast<rlim_t>(options.address_space_bytes),
                              static_cast<rlim_t>(options.address_space_bytes)};
            setrlimit(RLIMIT_AS, &room);
        }
        for (const auto& [name, value] : options.env) setenv(name.c_str(), value.c_str(), 1);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    if (options.signal) {
        std::this_thread::sleep_for(std::chrono::milliseconds(options.signal_after_ms));
        kill(pid, options.signal);
    }
    int wstatus = 0;
    rusage usage{};
    std::string shown;  // what reached the terminal
    if (terminal >= 0) {
        fcntl(terminal, F_SETFL, O_NONBLOCK);
        while (wait4(pid, &wstatus, WNOHANG, &usage) == 0) {
            char chunk[4096];
            const ssize_t n = read(terminal, chunk, sizeof chunk);
            if (n > 0) shown.append(chunk, static_cast<std::size_t>(n));
            else std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        for (char chunk[4096]; ;) {
            const ssize_t n = read(terminal, chunk, sizeof chunk);
            if (n <= 0) break;
            shown.append(chunk, static_cast<std::size_t>(n));
        }
        close(terminal);
    } else {
        wait4(pid, &wstatus, 0, &usage);
    }
    close(out_fd);
    close(err_fd);
    ProcessResult r;
    r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    r.max_rss_kb = usage.ru_maxrss;
    r.out = terminal >= 0 ? shown : slurp(out_path);
    r.err = slurp(err_path);
    unlink(out_path);
    unlink(err_path);
    return r;
}

// A fresh empty directory, removed with its contents at the end.
class TempDir {
public:
    TempDir() {
        char path[] = "/tmp/ringzoom-test-dir-XXXXXX";
        path_ = mkdtemp(path);
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(path_)) names.push_back(e.path().filename());
        return names;
    }

private:
    std::string path_;
};

}  // namespace ringzoom::testing
