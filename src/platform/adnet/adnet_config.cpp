/*
 * Turns JSON text into a configuration that is usable even when parts of it are bad. Parse begins
 * with a default-built AdNetConfig and walks the document from the root down, and the Reader
 * overwrites a field once its value has passed the checks. A rejected value therefore leaves the
 * default where it was and adds one line to the error list, which the Reader shares with the
 * ParseResult. LoadFile puts file reading in front of Parse and sends the collected lines to the
 * log.
 */
#include "platform/adnet/adnet_config.hpp"

#include <cmath>
#include <fstream>
#include <initializer_list>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/engine/log.hpp"

namespace lockhaul::adnet {
namespace {

using nlohmann::json;

// Collects the problems of one parse; each names the entry it is about.
class Reader {
public:
    // Holds a reference, so the list has to outlive the reader; Parse declares its result first
    // for that reason.
    explicit Reader(std::vector<std::string>& errors) : errors_(errors) {}

    void Error(const std::string& entry, const std::string& problem) {
        errors_.push_back(entry + ": " + problem);
    }

    // Reports the keys of `object` that are not in `known`: a misspelt entry would otherwise be
    // silently replaced by its default.
    void CheckKeys(const json& object, const std::string& entry,
                   std::initializer_list<std::string_view> known) {
        for (const auto& [key, value] : object.items()) {
            bool found = false;
            for (std::string_view name : known) {
                found = found || name == key;
            }
            if (!found) {
                Error(Join(entry, key), "unknown entry, ignored");
            }
        }
    }

    // The object under `key`, or null when absent or not an object (reported).
    const json* Object(const json& parent, const std::string& entry, std::string_view key) {
        auto it = parent.find(key);
        if (it == parent.end()) {
            return nullptr;
        }
        if (!it->is_object()) {
            Error(Join(entry, key), "expected an object; using the defaults");
            return nullptr;
        }
        return &*it;
    }

    // `out` arrives holding the default and is left alone on failure, so the message can quote it
    // as the value in use: a banner loadDelaySeconds of -2 reports "using 0.5".
    void Seconds(const json& parent, const std::string& entry, std::string_view key, double& out,
                 bool allowZero) {
        auto it = parent.find(key);
        if (it == parent.end()) {
            return;
        }
        // Converting a non-number with get<double>() would throw, so the type is tested first;
        // -1.0 merely fills the variable in that case.
        double value = it->is_number() ? it->get<double>() : -1.0;
        if (!it->is_number() || !std::isfinite(value) || value < 0.0 ||
            (!allowZero && value == 0.0)) {
            Error(Join(entry, key), std::string("expected a number of seconds, ") +
                                        (allowZero ? "0 or more" : "more than 0") + "; using " +
                                        Number(out));
            return;
        }
        out = value;
    }

    // A boolean is shorthand for a certain outcome: true becomes 1.0 and false 0.0, while a number
    // such as 0.25 is kept as the chance itself.
    void Fill(const json& parent, const std::string& entry, double& out) {
        auto it = parent.find("fill");
        if (it == parent.end()) {
            return;
        }
        if (it->is_boolean()) {
            out = it->get<bool>() ? 1.0 : 0.0;
            return;
        }
        // A number outside the range, such as 1.5, is not clamped; it drops through to the same
        // error as a value of the wrong type.
        if (it->is_number()) {
            double value = it->get<double>();
            if (std::isfinite(value) && value >= 0.0 && value <= 1.0) {
                out = value;
                return;
            }
        }
        Error(Join(entry, "fill"),
              "expected true, false or a chance from 0 to 1; using " + Number(out));
    }

    void Text(const json& parent, const std::string& entry, std::string_view key,
              std::string& out) {
        auto it = parent.find(key);
        if (it == parent.end()) {
            return;
        }
        if (!it->is_string()) {
            Error(Join(entry, key), "expected a string; using \"" + out + "\"");
            return;
        }
        out = it->get<std::string>();
    }

    // Takes JSON booleans alone; 0, 1 or "true" is an error and keeps the default.
    void Flag(const json& parent, const std::string& entry, std::string_view key, bool& out) {
        auto it = parent.find(key);
        if (it == parent.end()) {
            return;
        }
        if (!it->is_boolean()) {
            Error(Join(entry, key),
                  std::string("expected true or false; using ") + (out ? "true" : "false"));
            return;
        }
        out = it->get<bool>();
    }

    // Unlike Seconds, this accepts zero and negative numbers. The type test stands first in the
    // condition so that get<double>() does not run on a non-number.
    void Amount(const json& parent, const std::string& entry, std::string_view key, double& out) {
        auto it = parent.find(key);
        if (it == parent.end()) {
            return;
        }
        if (!it->is_number() || !std::isfinite(it->get<double>())) {
            Error(Join(entry, key), "expected a number; using " + Number(out));
            return;
        }
        out = it->get<double>();
    }

    void Seed(const json& parent, std::uint64_t& out) {
        auto it = parent.find("seed");
        if (it == parent.end()) {
            return;
        }
        // The parser stores a whole literal without a minus sign as unsigned, so 7 passes, while
        // -1 and 7.0 are refused instead of being converted.
        if (!it->is_number_unsigned()) {
            Error("seed", "expected a whole number, 0 or more; using " + std::to_string(out));
            return;
        }
        out = it->get<std::uint64_t>();
    }

    // Builds the dotted path used in messages. Root entries have an empty prefix, so "" and "seed"
    // give "seed", and "primary" and "banner" give "primary.banner".
    static std::string Join(const std::string& entry, std::string_view key) {
        return entry.empty() ? std::string(key) : entry + "." + std::string(key);
    }

private:
    // A stream prints 0.5 as "0.5", where std::to_string would give "0.500000".
    static std::string Number(double value) {
        std::ostringstream out;
        out << value;
        return out.str();
    }

    std::vector<std::string>& errors_;
};

// Reads the settings that all three kinds share; `ad` comes in with the defaults of its own kind.
// Unknown keys are checked by the caller, because the rewarded kind accepts more of them. A delay
// of 0 is allowed here.
void ReadPrimaryAd(Reader& reader, const json& object, const std::string& entry,
                   AdNetConfig::PrimaryAd& ad) {
    reader.Fill(object, entry, ad.fill);
    reader.Seconds(object, entry, "loadDelaySeconds", ad.loadDelaySeconds, true);
    reader.Text(object, entry, "failureMessage", ad.failureMessage);
}

// Placement ids appear in the ads record as single words, so blanks are refused.
bool IsPlacementId(const std::string& id) {
    if (id.empty()) {
        return false;
    }
    // Read as unsigned char, since bytes of non-ASCII UTF-8 text could otherwise be negative and
    // count as blanks. The test refuses the space, the ASCII control characters below it and DEL.
    for (unsigned char c : id) {
        if (c <= ' ' || c == 0x7f) {
            return false;
        }
    }
    return true;
}

// An absent or non-object list keeps the default placements, but an empty object clears them and
// leaves the video network with none.
void ReadPlacements(Reader& reader, const json& video, AdNetConfig& config) {
    const json* placements = reader.Object(video, "video", "placements");
    if (placements == nullptr) {
        return;
    }
    // The file's list replaces the default placements, so that a build may use other ids.
    config.placements.clear();
    for (const auto& [id, value] : placements->items()) {
        std::string entry = "video.placements." + id;
        if (!IsPlacementId(id)) {
            reader.Error(entry, "a placement id must be one word without blanks; ignored");
            continue;
        }
        // Starts from the defaults of Placement itself, not from those of a built-in entry with
        // the same id: "video": {} becomes ready after 1.0 s, not 1.5 s. A value that is not an
        // object still creates the placement.
        AdNetConfig::Placement placement;
        if (!value.is_object()) {
            reader.Error(entry, "expected an object; using the defaults");
        } else {
            reader.CheckKeys(value, entry, {"readyDelaySeconds", "showable", "lengthSeconds"});
            reader.Seconds(value, entry, "readyDelaySeconds", placement.readyDelaySeconds, true);
            reader.Flag(value, entry, "showable", placement.showable);
            reader.Seconds(value, entry, "lengthSeconds", placement.lengthSeconds, false);
        }
        config.placements[id] = placement;
    }
}

}  // namespace

const AdNetConfig::PrimaryAd& AdNetConfig::Primary(AdKind kind) const {
    switch (kind) {
        case AdKind::Interstitial:
            return interstitial;
        case AdKind::Banner:
            return banner;
        case AdKind::Rewarded:
            return rewarded;
    }
    // Reached just for a value outside the enumeration; the switch has no default label, so
    // compilers can warn when a new kind is not handled.
    return interstitial;
}

AdNetConfig::ParseResult AdNetConfig::Parse(std::string_view text) {
    ParseResult result;
    Reader reader(result.errors);
    json root;
    try {
        root = json::parse(text.begin(), text.end());
    } catch (const json::parse_error& error) {
        reader.Error("(file)",
                     std::string("not valid JSON: ") + error.what() + "; using the defaults");
        return result;
    }
    // Text such as [] or 3 is valid JSON but has no entries to look up, so it is turned away
    // before the key checks.
    if (!root.is_object()) {
        reader.Error("(file)", "expected a JSON object; using the defaults");
        return result;
    }
    AdNetConfig& config = result.config;
    // Unknown keys are reported level by level before the known ones are read, so a misspelt
    // section name is reported once and its contents are not visited.
    reader.CheckKeys(root, "", {"seed", "primary", "video"});
    reader.Seed(root, config.seed);
    if (const json* primary = reader.Object(root, "", "primary")) {
        reader.CheckKeys(*primary, "primary", {"interstitial", "banner", "rewarded"});
        if (const json* ad = reader.Object(*primary, "primary", "interstitial")) {
            reader.CheckKeys(*ad, "primary.interstitial",
                             {"fill", "loadDelaySeconds", "failureMessage"});
            ReadPrimaryAd(reader, *ad, "primary.interstitial", config.interstitial);
        }
        if (const json* ad = reader.Object(*primary, "primary", "banner")) {
            reader.CheckKeys(*ad, "primary.banner", {"fill", "loadDelaySeconds", "failureMessage"});
            ReadPrimaryAd(reader, *ad, "primary.banner", config.banner);
        }
        // This section feeds two structures: the load settings go to config.rewarded, the payout
        // and running time to config.reward.
        if (const json* ad = reader.Object(*primary, "primary", "rewarded")) {
            const std::string entry = "primary.rewarded";
            reader.CheckKeys(*ad, entry,
                             {"fill", "loadDelaySeconds", "failureMessage", "rewardType",
                              "rewardAmount", "lengthSeconds"});
            ReadPrimaryAd(reader, *ad, entry, config.rewarded);
            reader.Text(*ad, entry, "rewardType", config.reward.type);
            reader.Amount(*ad, entry, "rewardAmount", config.reward.amount);
            reader.Seconds(*ad, entry, "lengthSeconds", config.reward.lengthSeconds, false);
        }
    }
    if (const json* video = reader.Object(root, "", "video")) {
        reader.CheckKeys(*video, "video", {"placements"});
        ReadPlacements(reader, *video, config);
    }
    return result;
}

AdNetConfig AdNetConfig::LoadFile(const std::filesystem::path& path) {
    // Binary mode hands the parser the file's bytes without newline translation.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        Log::Error("Ad network config " + path.string() + ": cannot be read; using the defaults");
        return AdNetConfig{};
    }
    std::ostringstream text;
    text << file.rdbuf();
    // An empty file gives empty text, which Parse reports as invalid JSON, so it too ends with the
    // defaults.
    ParseResult result = Parse(text.str());
    for (const std::string& error : result.errors) {
        Log::Error("Ad network config " + path.string() + ": " + error);
    }
    return result.config;
}

}  // namespace lockhaul::adnet
