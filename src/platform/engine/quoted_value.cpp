/*
 * Turns untrusted or oversized values into short, single-line quotes for error texts. QuotedText
 * cuts plain text and then escapes it with OneLine. QuotedJson lets AppendJson write compact JSON
 * until the byte limit is passed, then cuts the result, so the work follows the length of the
 * quote and not the size of the value.
 */
#include "platform/engine/quoted_value.hpp"

#include <cstdio>

#include <nlohmann/json.hpp>

namespace lockhaul {
namespace {

// Nesting quoted in full; deeper arrays and objects are written "[...]" and "{...}".
constexpr int kMaxQuotedDepth = 4;

bool IsControl(unsigned char c) {
    return (c < 0x20 && c != '\t') || c == 0x7f;
}

// The longest prefix of `text` of at most `limit` bytes that does not split a UTF-8 character.
std::string_view CutAt(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) {
        return text;
    }
    std::size_t end = limit;
    // text[end] is the first byte to be dropped; while it is a continuation byte, the cut lies
    // inside a character and moves back. For "a" plus a two-byte character and a limit of 2, the
    // cut moves from 2 to 1 and only "a" is kept.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        --end;
    }
    return text.substr(0, end);
}

// Invalid UTF-8 is replaced here, because the default dump throws on it and the error text would
// be lost.
std::string JsonString(std::string_view text) {
    return nlohmann::json(std::string(text))
        .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Being over the limit is the signal to stop at every level. Brackets may then stay unclosed,
// which does not matter because QuotedJson cuts the tail off.
void AppendJson(const nlohmann::json& value, int depth, std::string& out) {
    if (out.size() > kMaxQuotedBytes) {
        return;
    }
    if (value.is_array() || value.is_object()) {
        const bool isArray = value.is_array();
        if (value.empty()) {
            out += isArray ? "[]" : "{}";
            return;
        }
        // [[[[[1]]]]] is written as [[[[[...]]]]]: depths 0 to 3 in full, the array at depth 4
        // shortened.
        if (depth >= kMaxQuotedDepth) {
            out += isArray ? "[...]" : "{...}";
            return;
        }
        out += isArray ? '[' : '{';
        bool first = true;
        for (auto it = value.begin(); it != value.end(); ++it) {
            // Tested per entry too, or a huge array would still be walked to its end, adding
            // commas.
            if (out.size() > kMaxQuotedBytes) {
                return;
            }
            if (!first) {
                out += ',';
            }
            first = false;
            if (!isArray) {
                out += JsonString(CutAt(it.key(), kMaxQuotedBytes)) + ':';
            }
            AppendJson(*it, depth + 1, out);
        }
        out += isArray ? ']' : '}';
    } else if (value.is_string()) {
        const std::string& text = value.get_ref<const std::string&>();
        // A long string is cut before it is copied and escaped, so its full size is never paid
        // for.
        out += JsonString(CutAt(text, kMaxQuotedBytes + 1));
    } else {
        out += value.dump();
    }
}

}  // namespace

std::string OneLine(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (!IsControl(byte)) {
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02x", byte);
            out += escape;
        }
    }
    return out;
}

// The limit counts bytes before escaping, so the result can be longer: 80 line breaks become 160
// characters.
std::string QuotedText(std::string_view text) {
    const std::string_view kept = CutAt(text, kMaxQuotedBytes);
    return "'" + OneLine(kept) + (kept.size() < text.size() ? "'..." : "'");
}

std::string QuotedJson(const nlohmann::json& value) {
    std::string out;
    AppendJson(value, 0, out);
    if (out.size() > kMaxQuotedBytes) {
        out = std::string(CutAt(out, kMaxQuotedBytes)) + "...";
    }
    return out;
}

}  // namespace lockhaul
