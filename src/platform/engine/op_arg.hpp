#pragma once

#include <string>
#include <variant>

namespace lockhaul {

/// The one optional argument of a registered operation: nothing, an integer, a float, a flag or a
/// text. Scene events, named calls and the automation driver all pass arguments in this form.
using OpArg = std::variant<std::monostate, int, float, bool, std::string>;

enum class ArgKind { None, Int, Float, Bool, String };

}  // namespace lockhaul
