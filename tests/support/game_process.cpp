/*
 * Runs the game executable as a child process on a script file and collects its standard output as
 * lines, along with its exit code. Arguments and environment are built first, then the process
 * forks; the child redirects its output, applies limits and executes the game while the parent
 * reads the pipe to its end and only then waits. Standard error goes to a file, whose path is
 * remembered for Stderr.
 */
#include "support/game_process.hpp"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

extern char** environ;

namespace lockhaul::testing {

GameProcess::GameProcess(bool createDataFolder) {
    if (createDataFolder) {
        std::filesystem::create_directories(dataFolder());
    }
}

GameRun GameProcess::Run(const std::vector<std::string>& commands,
                         const GameProcessOptions& options) {
    return Run(ScriptOf(commands), options);
}

GameRun GameProcess::Run(const std::string& script, const GameProcessOptions& options) {
    GameRun run;
    const std::filesystem::path scriptFile = folder() / "script.txt";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the game opens it.
    std::ofstream(scriptFile) << script;
    lastStderr_ = options.stderrFile.empty() ? folder() / "stderr.txt" : options.stderrFile;

    // Everything the child needs is made before the fork: after it only exec-safe calls.
    const std::string binary =
        options.binary.empty() ? std::string(LOCKHAUL_BINARY) : options.binary.string();
    std::vector<std::string> arguments = {binary};
    if (options.headless) {
        arguments.push_back("--headless");
    }
    for (const std::string& argument :
         {std::string("--script"), scriptFile.string(), std::string("--data-dir"),
          dataFolder().string(), std::string("--seed"), std::to_string(options.seed)}) {
        arguments.push_back(argument);
    }
    arguments.insert(arguments.end(), options.arguments.begin(), options.arguments.end());
    // These pointers refer to the strings in arguments, so that vector must not change from here
    // until the exec.
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);

    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        // Inherited entries that the options also set are dropped, so the game sees one value:
        // with HOME given in the options, the inherited "HOME=..." is skipped and the new one
        // appended below.
        const std::string key = text.substr(0, text.find('='));
        bool replaced = false;
        for (const auto& [name, value] : options.environment) {
            replaced |= name == key;
        }
        if (!replaced) {
            environment.push_back(text);
        }
    }
    for (const auto& [name, value] : options.environment) {
        environment.push_back(name + "=" + value);
    }
    std::vector<char*> envp;
    for (std::string& entry : environment) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    const std::string stderrPath = lastStderr_.string();

    int output[2];
    if (::pipe(output) != 0) {
        ADD_FAILURE() << "cannot make a pipe for " << binary;
        return run;
    }
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(output[0]);
        ::close(output[1]);
        ADD_FAILURE() << "cannot start " << binary;
        return run;
    }
    if (child == 0) {
        // Opened before privileges are dropped, so the file may lie where the unprivileged user
        // cannot write. If opening fails, the child keeps the standard error of the tests.
        const int errors = ::open(stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (errors >= 0) {
            ::dup2(errors, STDERR_FILENO);
            ::close(errors);
        }
        ::dup2(output[1], STDOUT_FILENO);
        ::close(output[0]);
        ::close(output[1]);
        // Zero is a real limit, under which no file can grow; only negative values mean none.
        if (options.fileSizeLimitBytes >= 0) {
            // A write past the limit then fails with EFBIG, as on a full disk, instead of killing.
            ::signal(SIGXFSZ, SIG_IGN);
            const rlim_t limit = static_cast<rlim_t>(options.fileSizeLimitBytes);
            const rlimit fileSize = {limit, limit};
            ::setrlimit(RLIMIT_FSIZE, &fileSize);
        }
        constexpr uid_t kNobody = 65534;
        // Groups go first and the user id last, since after setuid the process no longer has the
        // right to change its groups. If a step fails the child exits with 126 and the game does
        // not run as root.
        if (options.unprivileged && ::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
            ::_exit(126);
        }
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(output[1]);

    // The parent's copy of the write end has to be closed by now, or read would never report the
    // end of the output. The partial line lives outside the loop because a line may span two
    // reads: "ab" and then "c\n" give "abc".
    std::string line;
    char buffer[4096];
    for (;;) {
        const ssize_t count = ::read(output[0], buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            break;
        }
        for (ssize_t i = 0; i < count; ++i) {
            if (buffer[i] == '\n') {
                run.answers.push_back(line);
                line.clear();
            } else {
                line += buffer[i];
            }
        }
    }
    ::close(output[0]);
    // Keeps a last line that has no newline, as when the game dies in the middle of an answer.
    if (!line.empty()) {
        run.answers.push_back(line);
    }

    int status = 0;
    // Waiting comes after the pipe is drained: a game blocked on a full pipe would never exit. A
    // wait interrupted by a signal is tried again.
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            ADD_FAILURE() << "lost the game process " << child;
            return run;
        }
    }
    // A game killed by a signal has no exit status and is given -1.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // The child exits with 127 when execve returns. Requiring no output as well tells this apart
    // from a game that answered and then ended with 127 itself.
    if (run.exitCode == 127 && run.answers.empty()) {
        ADD_FAILURE() << "cannot run " << binary;
    }
    return run;
}

std::string GameProcess::Stderr() const {
    // Before the first run the path is empty, so the stream fails to open and the result is an
    // empty string.
    std::ifstream in(lastStderr_);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace lockhaul::testing
