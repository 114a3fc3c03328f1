/*
 * Keeps process-wide application settings and requests in one State object that the static methods
 * read and change. OpenURL passes an address through IsSafeHttpsUrl, which checks its characters,
 * port and host, then records it and calls the opener if one is set. Quit only raises a flag,
 * which stays up until ResetQuit. No lock guards the state, so use from several threads needs
 * synchronisation by the callers.
 */
#include "platform/engine/application.hpp"

#include <algorithm>

#include "platform/engine/log.hpp"

namespace lockhaul {
namespace {

// quality must stay a valid index into QualityLevels, because CurrentQuality indexes with it
// unchecked; SetQualityLevel refuses values outside the list.
struct State {
    int quality = 1;
    std::vector<std::string> opened;
    std::function<void(const std::string&)> opener;
    std::string identifier = "com.example.app";
    bool quit = false;
};

// The function-local static is built on first use, so a call made during another file's static
// initialisation still finds a ready State.
State& GetState() {
    static State state;
    return state;
}

}  // namespace

const std::vector<QualityLevel>& Application::QualityLevels() {
    static const std::vector<QualityLevel> levels = {
        {"Very Low", 0.5f, false, 0, 150.0f},
        {"Low", 0.75f, false, 0, 260.0f},
        {"Medium", 1.0f, true, 1024, 420.0f},
        // A 2048 map costs software GL about 13 % of the frame and 16 MB more, for shadow edges
        // barely sharper over the shadows' 90 m: High sees further, with the same map.
        {"High", 1.0f, true, 1024, 700.0f},
    };
    return levels;
}

int Application::GetQualityLevel() {
    return GetState().quality;
}

void Application::SetQualityLevel(int index) {
    if (index < 0 || index >= static_cast<int>(QualityLevels().size())) {
        Log::Error("Quality level " + std::to_string(index) + " does not exist");
        return;
    }
    GetState().quality = index;
}

const QualityLevel& Application::CurrentQuality() {
    return QualityLevels()[static_cast<size_t>(GetState().quality)];
}

namespace {

// A host of dot-separated ASCII labels (letters, digits, inner hyphens): anything else, from an
// empty label to a letter of another script that looks like a Latin one, is refused.
bool IsPlainHost(std::string_view host) {
    if (host.empty() || host.size() > 253) {
        return false;
    }
    size_t start = 0;
    // The bound is <= so that a trailing dot is caught: for "a." start becomes 2, equal to the
    // size, and the empty label there is refused. For "a" the missing dot is taken as the size,
    // start becomes 2 and the loop ends.
    while (start <= host.size()) {
        const size_t dot = std::min(host.find('.', start), host.size());
        const std::string_view label = host.substr(start, dot - start);
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') {
            return false;
        }
        for (const char c : label) {
            const bool letterOrDigit =
                (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
            if (!letterOrDigit && c != '-') {
                return false;
            }
        }
        start = dot + 1;
    }
    return true;
}

// An optional ":PORT" after the host, 1 to 65535.
bool IsPlainPort(std::string_view port) {
    // At most five digits get through, so std::stoi can neither throw nor overflow; 99999 parses
    // and then fails the range check.
    if (port.empty() || port.size() > 5 ||
        port.find_first_not_of("0123456789") != std::string_view::npos) {
        return false;
    }
    const int value = std::stoi(std::string(port));
    return value >= 1 && value <= 65535;
}

}  // namespace

bool Application::IsSafeHttpsUrl(std::string_view url) {
    constexpr std::string_view scheme = "https://";
    if (url.substr(0, scheme.size()) != scheme || url.size() == scheme.size()) {
        return false;
    }
    // As unsigned char, bytes from 0x80 up do not compare as negative and get refused here. They
    // may appear in a path, while IsPlainHost still refuses them in the host.
    for (unsigned char c : url) {
        if (c <= 0x20 || c == 0x7f || c == '"' || c == '\\' || c == '<' || c == '>' || c == '`') {
            return false;
        }
    }
    const std::string_view rest = url.substr(scheme.size());
    // Everything before the first slash, question mark or hash is host and port. A user name stays
    // in this part, so its '@' fails the host or the port check.
    const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    const size_t colon = authority.find(':');
    if (colon != std::string_view::npos && !IsPlainPort(authority.substr(colon + 1))) {
        return false;
    }
    return IsPlainHost(authority.substr(0, colon));
}

void Application::OpenURL(std::string_view url) {
    if (!IsSafeHttpsUrl(url)) {
        Log::Error("OpenURL refused a web address that is not a plain https address");
        return;
    }
    State& state = GetState();
    state.opened.emplace_back(url);
    if (state.opener) {
        state.opener(std::string(url));
    }
}

std::vector<std::string> Application::TakeOpenedUrls() {
    std::vector<std::string> out;
    // Swapping empties the stored list, so each recorded address is handed out once.
    out.swap(GetState().opened);
    return out;
}

void Application::SetUrlOpener(std::function<void(const std::string&)> opener) {
    GetState().opener = std::move(opener);
}

const std::string& Application::identifier() {
    return GetState().identifier;
}
void Application::SetIdentifier(std::string identifier) {
    GetState().identifier = std::move(identifier);
}

void Application::Quit() {
    GetState().quit = true;
}
bool Application::quitRequested() {
    return GetState().quit;
}
void Application::ResetQuit() {
    GetState().quit = false;
}

}  // namespace lockhaul
