#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace lockhaul {

/// How many bytes of a bad value an error text quotes; the rest is cut and shown as "...".
constexpr std::size_t kMaxQuotedBytes = 80;

/// `text` with line breaks and other control characters written as escapes ("\n", "\r",
/// "\x01"), so one event stays one line in the log and in the driver's answers. Tabs and UTF-8
/// are kept.
std::string OneLine(std::string_view text);
/// `text` for an error text: in single quotes, one line, cut at kMaxQuotedBytes (on a UTF-8
/// character boundary) with "..." after it.
std::string QuotedText(std::string_view text);
/// A JSON value for an error text: compact JSON, cut at kMaxQuotedBytes with "...". Nesting
/// below a few levels is written "[...]" or "{...}", so neither a huge nor a deeply nested value
/// costs more than the quote shows.
std::string QuotedJson(const nlohmann::json& value);

}  // namespace lockhaul
