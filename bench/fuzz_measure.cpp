// usage: fuzz_measure TARGET FILE...
// Runs each file through the target in a child of its own and prints, per
// file, the failure text met, the wall time and the child's peak resident
// memory.
#include "fuzz/targets/fuzz_targets.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s TARGET FILE...\n", argv[0]);
        return 2;
    }
    const fuzz::Target *target = nullptr;
    for (const fuzz::Target &t : fuzz::kTargets)
        if (std::strcmp(t.name, argv[1]) == 0)
            target = &t;
    if (!target) {
        std::fprintf(stderr, "no target %s\n", argv[1]);
        return 2;
    }
    int status = 0;
    for (int i = 2; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
        int pipeFds[2];
        if (pipe(pipeFds) != 0)
            return 2;
        const pid_t child = fork();
        if (child == 0) {
            close(pipeFds[0]);
            const auto start = std::chrono::steady_clock::now();
            std::string text = target->run(bytes);
            const double ms
                = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            text = std::to_string(ms) + "\t" + (text.empty() ? "ok" : text);
            for (char &c : text)
                if (c == '\r' || c == '\n')
                    c = ' ';
            (void)!write(pipeFds[1], text.data(), text.size());
            _exit(0);
        }
        close(pipeFds[1]);
        std::string reply;
        char buffer[512];
        for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
            reply.append(buffer, static_cast<std::size_t>(n));
        close(pipeFds[0]);
        int childStatus = 0;
        rusage usage {};
        wait4(child, &childStatus, 0, &usage);
        if (!WIFEXITED(childStatus) || WEXITSTATUS(childStatus) != 0) {
            reply = "CRASHED";
            status = 1;
        }
        const std::size_t tab = reply.find('\t');
        std::printf("%s\t%s\t%s ms\t%.1f MB\t%s\n", argv[1], argv[i], reply.substr(0, tab).c_str(),
            usage.ru_maxrss / 1024.0, tab == std::string::npos ? "" : reply.substr(tab + 1).c_str());
    }
    return status;
}
