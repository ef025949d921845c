// Runs commands as processes, in turn, many times, and prints for each the median of its
// wall time, CPU time (user and system, from wait4) and peak resident memory. Taking the
// commands in turn puts a reference (cat, say) under the same machine state as the
// command it is compared with. Standard output goes to /dev/null, standard error is kept.
// Usage: process_time RUNS -- COMMAND... [-- COMMAND...]...
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Sample {
    double wall = 0;    // seconds
    double cpu = 0;     // seconds
    double peakMb = 0;  // resident
    bool failed = false;
};

double seconds(const timeval &t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

Sample runOnce(const std::vector<char *> &argv) {
    Sample sample;
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child < 0) return {0, 0, 0, true};
    if (child == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) ::dup2(null, STDOUT_FILENO);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    if (::wait4(child, &status, 0, &usage) != child) return {0, 0, 0, true};
    sample.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    sample.cpu = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    sample.peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
    sample.failed = !WIFEXITED(status) || WEXITSTATUS(status) != 0;
    return sample;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 != 0 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 4 || std::string_view(argv[2]) != "--") {
        std::fputs("usage: process_time RUNS -- COMMAND... [-- COMMAND...]...\n", stderr);
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    std::vector<std::vector<char *>> commands;
    for (int i = 2; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--") {
            commands.emplace_back();
        } else {
            commands.back().push_back(argv[i]);
        }
    }
    for (auto &command : commands) command.push_back(nullptr);
    std::vector<std::vector<Sample>> samples(commands.size());
    for (int run = 0; run < runs; ++run) {
        for (std::size_t c = 0; c < commands.size(); ++c) {
            const Sample sample = runOnce(commands[c]);
            if (sample.failed) {
                std::fprintf(stderr, "process_time: %s failed\n", commands[c][0]);
                return 1;
            }
            samples[c].push_back(sample);
        }
    }
    // One line per command: wall, CPU and peak memory medians, then the command.
    for (std::size_t c = 0; c < commands.size(); ++c) {
        std::vector<double> wall;
        std::vector<double> cpu;
        std::vector<double> peak;
        for (const Sample &s : samples[c]) {
            wall.push_back(s.wall);
            cpu.push_back(s.cpu);
            peak.push_back(s.peakMb);
        }
        std::string line;
        for (const char *word : commands[c]) {
            if (word == nullptr) break;
            line += (line.empty() ? "" : " ") + std::string(word);
        }
        std::printf("%.6f %.6f %.1f %s\n", median(wall), median(cpu), median(peak), line.c_str());
    }
    return 0;
}
