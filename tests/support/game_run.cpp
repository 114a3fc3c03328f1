/*
 * Searches and cuts up the answer lines that a run of the game printed. Lookups of single answers
 * compare whole lines, while a block answer runs up to a line that is just ".". The free functions
 * work on plain lists of lines: they join commands into a script, deal answers back out to those
 * commands, and rebuild an object's path from the indentation of a tree. None of them changes its
 * input, so calls can come in any order.
 */
#include "support/game_run.hpp"

#include <algorithm>

namespace lockhaul::testing {

std::string GameRun::Transcript() const {
    std::string all;
    for (const std::string& answer : answers) {
        all += answer + "\n";
    }
    return all;
}

bool GameRun::HasFailedExpect() const {
    // Anywhere in a line, so that a failed expect is caught even inside a block answer.
    return std::any_of(answers.begin(), answers.end(), [](const std::string& answer) {
        return answer.find("error expected") != std::string::npos;
    });
}

bool GameRun::Has(const std::string& answer) const {
    return Count(answer) > 0;
}

int GameRun::Count(const std::string& answer) const {
    return static_cast<int>(std::count(answers.begin(), answers.end(), answer));
}

// One pass, in which an answer meets at most one expected line: {"ok", "ok"} needs two "ok"
// answers. An empty `expected` holds at once.
bool GameRun::HasInOrder(const std::vector<std::string>& expected) const {
    size_t next = 0;
    for (const std::string& answer : answers) {
        if (next < expected.size() && answer == expected[next]) {
            ++next;
        }
    }
    return next == expected.size();
}

std::vector<std::string> GameRun::BlockAfter(const std::string& after, int index) const {
    int seen = 0;
    for (size_t i = 0; i < answers.size(); ++i) {
        // `seen` goes up just on a match, so index 1 skips the first equal answer and takes the
        // second.
        if (answers[i] == after && seen++ == index) {
            return BlockAt(i + 1);
        }
    }
    return {};
}

std::vector<std::string> GameRun::BlockAt(size_t first) const {
    std::vector<std::string> block;
    for (size_t i = first; i < answers.size() && answers[i] != "."; ++i) {
        block.push_back(answers[i]);
    }
    return block;
}

std::string ScriptOf(const std::vector<std::string>& commands) {
    std::string script;
    for (const std::string& command : commands) {
        script += command + "\n";
    }
    return script;
}

std::vector<std::vector<std::string>> AnswersPerCommand(const std::vector<std::string>& commands,
                                                        const std::vector<std::string>& answers) {
    static const std::vector<std::string> kBlocks = {"tree", "log", "audio", "urls", "ads"};
    std::vector<std::vector<std::string>> out;
    size_t next = 0;
    for (const std::string& command : commands) {
        // Without a space `find` gives npos, and the whole command is the verb.
        const std::string verb = command.substr(0, command.find(' '));
        const bool block = std::find(kBlocks.begin(), kBlocks.end(), verb) != kBlocks.end();
        std::vector<std::string> answer;
        // When the answers run out early, the command still gets an entry, perhaps an empty one,
        // so the result stays aligned with `commands`.
        while (next < answers.size()) {
            const std::string& line = answers[next++];
            if (!block) {
                answer.push_back(line);
                break;
            }
            if (line == ".") {
                break;
            }
            answer.push_back(line);
        }
        out.push_back(answer);
    }
    return out;
}

std::string PathInTree(const std::vector<std::string>& answers, const std::string& name,
                       const std::string& parent) {
    std::vector<std::string> stack;
    for (const std::string& line : answers) {
        const size_t indent = line.find_first_not_of(' ');
        if (indent == std::string::npos || line == "." || line.starts_with("ok") ||
            line.starts_with("error")) {
            continue;
        }
        const std::string objectName = line.substr(indent, line.find(" [", indent) - indent);
        const size_t depth = indent / 2;
        // Two spaces make one level. An indent of 4 gives depth 2: the stack is cut to its two
        // ancestors, dropping earlier siblings and their children, and the parent is then
        // stack[1].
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

}  // namespace lockhaul::testing
