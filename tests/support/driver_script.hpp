#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "platform/app/automation_driver.hpp"

namespace lockhaul::testing {

/// Runs `script` through a fresh automation driver at 60 frames a second and returns its answer
/// lines, blocks included; `exitCode`, when given, gets what AutomationDriver::Run returned.
inline std::vector<std::string> DriverAnswerLines(Engine& engine, const std::string& script,
                                                  int* exitCode = nullptr) {
    AutomationDriver driver(engine, 1.0 / 60.0);
    std::istringstream in(script);
    std::ostringstream out;
    const int code = driver.Run(in, out);
    if (exitCode) {
        *exitCode = code;
    }
    std::vector<std::string> lines;
    std::istringstream answers(out.str());
    for (std::string line; std::getline(answers, line);) {
        lines.push_back(line);
    }
    return lines;
}

}  // namespace lockhaul::testing
