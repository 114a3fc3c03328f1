/*
 * Fills an AppConfig from app.json under the asset root, so the root must be set before Load runs.
 * Each setting keeps its default until a string under its key replaces it, so one bad entry costs
 * only itself.
 */
#include "platform/app/app_config.hpp"

#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/engine/asset.hpp"
#include "platform/engine/log.hpp"

namespace lockhaul {

AppConfig AppConfig::Load() {
    AppConfig config;
    const auto path = Assets::Root() / "app.json";
    std::ifstream in(path);
    if (!in) {
        Log::Error("app.json: cannot be read; using defaults");
        return config;
    }
    // With exceptions turned off, a syntax error gives a discarded value; that is no object, so
    // the next check catches it too.
    const nlohmann::json json = nlohmann::json::parse(in, nullptr, false);
    if (!json.is_object()) {
        Log::Error("app.json: not a JSON object; using defaults");
        return config;
    }
    auto read = [&](const char* key, std::string& out) {
        if (!json.contains(key)) {
            return;
        }
        if (json[key].is_string()) {
            out = json[key].get<std::string>();
        } else {
            Log::Error(std::string("app.json: '") + key + "' must be a string");
        }
    };
    read("firstScene", config.firstScene);
    read("identifier", config.identifier);
    read("organisation", config.organisation);
    read("application", config.application);
    read("windowTitle", config.windowTitle);
    return config;
}

}  // namespace lockhaul
