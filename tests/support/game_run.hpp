#pragma once

#include <string>
#include <vector>

namespace lockhaul::testing {

/// What one run of the real game on a script printed: its answer lines and its exit code.
struct GameRun {
    std::vector<std::string> answers;  // standard output, one line each, without the line ends
    int exitCode = -1;                 // -1 when the game did not start or did not exit normally

    /// Every answer, each followed by a line end: for failure messages and text searches.
    std::string Transcript() const;
    /// Whether some answer tells of an `expect` that did not hold.
    bool HasFailedExpect() const;
    /// Whether `answer` is one of the answers, whole.
    bool Has(const std::string& answer) const;
    /// How many answers are exactly `answer`.
    int Count(const std::string& answer) const;
    /// Whether `expected` appear among the answers in this order, not necessarily side by side.
    bool HasInOrder(const std::vector<std::string>& expected) const;
    /// The lines of the block answered right after the `index`-th answer equal to `after`,
    /// without its closing "."; empty when there is no such answer.
    std::vector<std::string> BlockAfter(const std::string& after, int index = 0) const;
    /// The lines of the block answer that starts at answer `first`, without its closing ".".
    std::vector<std::string> BlockAt(size_t first) const;
};

/// `commands` as a script, one a line.
std::string ScriptOf(const std::vector<std::string>& commands);

/// `answers` split per command of `commands`: the block commands (tree, log, audio, urls, ads)
/// answer every line up to "." (left out), the others one line.
std::vector<std::vector<std::string>> AnswersPerCommand(const std::vector<std::string>& commands,
                                                        const std::vector<std::string>& answers);

/// The path of the first object named `name` in the `tree` block of `answers`, under a parent
/// named `parent` when one is given; empty when there is none.
std::string PathInTree(const std::vector<std::string>& answers, const std::string& name,
                       const std::string& parent = "");

}  // namespace lockhaul::testing
