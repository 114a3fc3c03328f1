#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace lockhaul::testing {

/// The answers of one headless run of the real game on a script.
struct GameRun {
    std::vector<std::string> answers;
    int exitCode = -1;

    std::string Transcript() const {
        std::string all;
        for (const std::string& answer : answers) {
            all += answer + "\n";
        }
        return all;
    }
    bool HasFailedExpect() const {
        for (const std::string& answer : answers) {
            if (answer.starts_with("error expected")) {
                return true;
            }
        }
        return false;
    }
    /// The lines of the block answered right after the `index`-th answer equal to `after`.
    std::vector<std::string> BlockAfter(const std::string& after, int index = 0) const {
        std::vector<std::string> block;
        int seen = 0;
        for (size_t i = 0; i < answers.size(); ++i) {
            if (answers[i] != after || seen++ != index) {
                continue;
            }
            for (size_t j = i + 1; j < answers.size() && answers[j] != "."; ++j) {
                block.push_back(answers[j]);
            }
            break;
        }
        return block;
    }
};

/// The path of the first object named `name` in the `tree` block of `answers`, under a parent
/// named `parent` when one is given; empty when there is none.
inline std::string PathInTree(const std::vector<std::string>& answers, const std::string& name,
                              const std::string& parent = "") {
    std::vector<std::string> stack;
    for (const std::string& line : answers) {
        const size_t indent = line.find_first_not_of(' ');
        if (indent == std::string::npos || line == "." || line.starts_with("ok") ||
            line.starts_with("error")) {
            continue;
        }
        const std::string objectName = line.substr(indent, line.find(" [", indent) - indent);
        const size_t depth = indent / 2;
        stack.resize(depth);
        stack.push_back(objectName);
        if (objectName == name && (parent.empty() || (depth > 0 && stack[depth - 1] == parent))) {
            std::string path;
            for (const std::string& part : stack) {
                path += (path.empty() ? "" : "/") + part;
            }
            return path;
        }
    }
    return {};
}

/// A fresh installation for one test: a data folder that every run of the test shares.
class GameRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        static int counter = 0;
        dir_ =
            std::filesystem::temp_directory_path() /
            ("lockhaul-menus-flow-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_ / "data");
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    /// Runs `lockhaul --headless --seed 1` on `script` with the test's data folder.
    GameRun Run(const std::string& script) {
        const auto scriptPath = dir_ / "script.txt";
        std::ofstream(scriptPath) << script;
        const std::string command = std::string("'") + LOCKHAUL_BINARY +
                                    "' --headless --seed 1 --script '" + scriptPath.string() +
                                    "' --data-dir '" + (dir_ / "data").string() + "' 2>'" +
                                    (dir_ / "stderr.txt").string() + "'";
        GameRun run;
        FILE* pipe = ::popen(command.c_str(), "r");
        if (!pipe) {
            ADD_FAILURE() << "cannot start " << command;
            return run;
        }
        std::string line;
        for (int c = std::fgetc(pipe); c != EOF; c = std::fgetc(pipe)) {
            if (c == '\n') {
                run.answers.push_back(line);
                line.clear();
            } else {
                line += static_cast<char>(c);
            }
        }
        if (!line.empty()) {
            run.answers.push_back(line);
        }
        const int status = ::pclose(pipe);
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return run;
    }

    /// The run ended with exit code 0 and every `expect` held.
    static void ExpectPassed(const GameRun& run) {
        EXPECT_EQ(run.exitCode, 0) << run.Transcript();
        EXPECT_FALSE(run.HasFailedExpect()) << run.Transcript();
    }

    std::filesystem::path dir_;
};

}  // namespace lockhaul::testing
