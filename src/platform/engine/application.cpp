#include "platform/engine/application.hpp"

#include "platform/engine/log.hpp"

namespace lockhaul {
namespace {

struct State {
    int quality = 1;
    std::vector<std::string> opened;
    std::function<void(const std::string&)> opener;
    std::string identifier = "com.example.app";
    bool quit = false;
};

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
        {"High", 1.0f, true, 2048, 700.0f},
    };
    return levels;
}

int Application::GetQualityLevel() { return GetState().quality; }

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

bool Application::IsSafeHttpsUrl(std::string_view url) {
    constexpr std::string_view scheme = "https://";
    if (url.substr(0, scheme.size()) != scheme || url.size() == scheme.size()) {
        return false;
    }
    for (unsigned char c : url) {
        if (c <= 0x20 || c == 0x7f || c == '"' || c == '\\' || c == '<' || c == '>' || c == '`') {
            return false;
        }
    }
    const std::string_view rest = url.substr(scheme.size());
    const size_t hostEnd = rest.find_first_of("/?#");
    const std::string_view host = rest.substr(0, hostEnd);
    if (host.empty() || host.find('@') != std::string_view::npos) {
        return false;
    }
    return true;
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
    out.swap(GetState().opened);
    return out;
}

void Application::SetUrlOpener(std::function<void(const std::string&)> opener) {
    GetState().opener = std::move(opener);
}

const std::string& Application::identifier() { return GetState().identifier; }
void Application::SetIdentifier(std::string identifier) {
    GetState().identifier = std::move(identifier);
}

void Application::Quit() { GetState().quit = true; }
bool Application::quitRequested() { return GetState().quit; }
void Application::ResetQuit() { GetState().quit = false; }

}  // namespace lockhaul
