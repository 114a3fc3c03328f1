#pragma once

#include <string>
#include <vector>

namespace lockhaul {

class Engine;

/// What a registered automation command gets to work with: the running engine and a way to
/// answer. Each answer is one line (`ok`, `ok VALUE`, `error MESSAGE`) or a block ended by ".".
class CommandContext {
public:
    virtual ~CommandContext() = default;

    virtual void Ok() = 0;
    virtual void Ok(const std::string& value) = 0;
    virtual void Error(const std::string& message) = 0;
    virtual void Block(const std::vector<std::string>& lines) = 0;
    virtual Engine& engine() = 0;
};

}  // namespace lockhaul
