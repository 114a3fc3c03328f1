/*
 * Turns links.json into web addresses and opens them. Each Open call loads the file afresh, has
 * one builder check the values and form the address, and passes the result to OpenOrReport. After
 * a failed load the host is empty and the host check turns it down, so the log then holds two
 * lines: one from the load and one from the builder.
 */
#include "menus/store_links.hpp"

#include <cctype>
#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/engine/application.hpp"
#include "platform/engine/asset.hpp"
#include "platform/engine/log.hpp"

namespace lockhaul {
namespace {

// `error` is read only when there is no address, so a builder has to fill it only on failure.
void OpenOrReport(const std::optional<std::string>& url, const std::string& error) {
    if (url) {
        Application::OpenURL(*url);
    } else {
        Log::Error("links.json: " + error);
    }
}

}  // namespace

StoreLinks StoreLinks::Load() {
    StoreLinks links;
    std::ifstream in(Assets::Root() / "links.json");
    if (!in) {
        Log::Error("links.json: cannot be read; the store and privacy pages stay closed");
        return links;
    }
    // The last argument turns exceptions off: broken JSON yields a discarded value, which is not
    // an object and is caught by the next check.
    const nlohmann::json json = nlohmann::json::parse(in, nullptr, false);
    if (!json.is_object()) {
        Log::Error("links.json: not a JSON object; the store and privacy pages stay closed");
        return links;
    }
    // Keys are judged one by one: a missing or wrongly typed entry is logged and stays empty, and
    // the others are still read.
    auto read = [&](const char* key, std::string& out) {
        // Asked first, because operator[] on a const object must not be given a missing key.
        if (!json.contains(key)) {
            Log::Error(std::string("links.json: '") + key + "' is missing");
        } else if (!json[key].is_string()) {
            Log::Error(std::string("links.json: '") + key + "' must be a string");
        } else {
            out = json[key].get<std::string>();
        }
    };
    read("storeHost", links.storeHost);
    read("developerAccount", links.developerAccount);
    read("privacyAddress", links.privacyAddress);
    return links;
}

std::string StoreLinks::EncodeQueryValue(std::string_view value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // Unsigned, because isalnum and the kHex index both need a nonnegative value for bytes above
    // 127.
    for (unsigned char c : value) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            // One escape per byte: a space (0x20) becomes %20, and a two-byte UTF-8 letter becomes
            // two escapes.
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0f];
        }
    }
    return out;
}

bool StoreLinks::IsPlainHost(std::string_view host) {
    if (host.empty() || host.size() > 253) {
        return false;
    }
    size_t labelStart = 0;
    // Goes one step past the end so that the last label is checked like the others. An empty label
    // fails, which rules out "a..b" and a trailing dot.
    for (size_t i = 0; i <= host.size(); ++i) {
        if (i == host.size() || host[i] == '.') {
            const std::string_view label = host.substr(labelStart, i - labelStart);
            if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') {
                return false;
            }
            labelStart = i + 1;
            continue;
        }
        // Rejects ':', '/' and '@' too, so the host cannot bring a port, a path or user data into
        // the address.
        const unsigned char c = static_cast<unsigned char>(host[i]);
        if (!std::isalnum(c) && c != '-') {
            return false;
        }
    }
    return true;
}

std::optional<std::string> StoreLinks::StorePage(std::string_view identifier,
                                                 std::string& error) const {
    // Checked first because the host is joined into the address without encoding, unlike the
    // identifier.
    if (!IsPlainHost(storeHost)) {
        error = "'storeHost' is not a plain host name";
        return std::nullopt;
    }
    if (identifier.empty()) {
        error = "the app has no package identifier";
        return std::nullopt;
    }
    return "https://" + storeHost + "/store/apps/details?id=" + EncodeQueryValue(identifier);
}

std::optional<std::string> StoreLinks::DeveloperPage(std::string& error) const {
    if (!IsPlainHost(storeHost)) {
        error = "'storeHost' is not a plain host name";
        return std::nullopt;
    }
    if (developerAccount.empty()) {
        error = "'developerAccount' is empty";
        return std::nullopt;
    }
    // An account named "My Team" ends the address with id=My%20Team.
    return "https://" + storeHost +
           "/store/apps/developer?id=" + EncodeQueryValue(developerAccount);
}

std::optional<std::string> StoreLinks::PrivacyPage(std::string& error) const {
    // The address is returned exactly as configured, so this check covers the whole of it.
    if (!Application::IsSafeHttpsUrl(privacyAddress)) {
        error = "'privacyAddress' is not a plain https address";
        return std::nullopt;
    }
    return privacyAddress;
}

void StoreLinks::OpenStorePage() {
    std::string error;
    // `error` is passed by reference, so OpenOrReport sees the text StorePage wrote, whichever
    // argument is evaluated first.
    OpenOrReport(Load().StorePage(Application::identifier(), error), error);
}

void StoreLinks::OpenDeveloperPage() {
    std::string error;
    OpenOrReport(Load().DeveloperPage(error), error);
}

void StoreLinks::OpenPrivacyPage() {
    std::string error;
    OpenOrReport(Load().PrivacyPage(error), error);
}

}  // namespace lockhaul
