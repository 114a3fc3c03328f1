// Fuzzes the automation driver's command parser: each input line is one command, run against a
// small world of objects and a probe component with fields and operations of every argument kind.
// Every answer must be one line (a block, lines ended by "."), and every value answer JSON.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/app/automation_driver.hpp"
#include "platform/engine/application.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/registry.hpp"
#include "platform/store/prefs.hpp"

namespace lockhaul {

class FuzzProbe : public Component {
public:
    int count = 0;
    float speed = 0;
    std::string label;
    void Add(int n) { count = static_cast<int>((static_cast<long long>(count) + n) % 1000); }
    void SetSpeed(float value) { speed = value; }
    void SetLabel(std::string text) { label = std::move(text); }
    void Flip(bool on) { count = on ? 1 : 0; }
};

LOCKHAUL_COMPONENT(FuzzProbe, field("count", &FuzzProbe::count), field("speed", &FuzzProbe::speed),
                   field("label", &FuzzProbe::label), operation("Add", &FuzzProbe::Add),
                   operation("SetSpeed", &FuzzProbe::SetSpeed),
                   operation("SetLabel", &FuzzProbe::SetLabel),
                   operation("Flip", &FuzzProbe::Flip));

}  // namespace lockhaul

using namespace lockhaul;

namespace {

// Commands that answer with a block of lines ended by ".".
bool AnswersBlock(const std::string& command) {
    return command == "tree" || command == "log" || command == "urls" || command == "ads" ||
           command == "audio";
}

// Commands whose `ok` answer carries a JSON value.
bool AnswersJson(const std::string& command) {
    return command == "get" || command == "pose" || command == "time" || command == "text" ||
           command == "timescale" || command == "instance" || command == "call";
}

// Long runs of frames only cost the fuzzer time: a line asking for more than a few is skipped.
bool AsksForManyFrames(const std::string& line) {
    std::istringstream words(line);
    std::string command;
    words >> command;
    if (command != "frames" && command != "wait" && command != "wait-scene") {
        return false;
    }
    std::string word;
    while (words >> word) {
        const double value = std::strtod(word.c_str(), nullptr);
        if (value > 5 || value != value) {
            return true;
        }
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Engine* engine = [] {
        Log::SetEcho(false);
        Prefs::OpenInMemory();
        auto* world = new Engine();
        GameObject* root = world->CreateObject("Root");
        root->SetTag("Player");
        world->CreateObject("Child", &root->transform())->AddComponent<FuzzProbe>();
        world->CreateObject("Hidden")->SetActive(false);
        return world;
    }();
    Application::ResetQuit();
    AutomationDriver driver(*engine, 1.0 / 60.0);
    std::istringstream input(std::string(reinterpret_cast<const char*>(data), size));
    for (std::string line; std::getline(input, line);) {
        if (AsksForManyFrames(line)) {
            continue;
        }
        std::istringstream one(line);
        std::ostringstream out;
        driver.Run(one, out);
        const std::string answer = out.str();
        if (answer.empty()) {
            continue;
        }
        std::istringstream words(line);
        std::string command;
        words >> command;
        // One line, or a block whose only line "." is its last (a quit adds a line "exit").
        std::string lines = answer;
        if (lines.size() >= 5 && lines.compare(lines.size() - 5, 5, "exit\n") == 0) {
            lines.resize(lines.size() - 5);
        }
        const size_t breaks = static_cast<size_t>(std::count(lines.begin(), lines.end(), '\n'));
        if (breaks > 1 && (!AnswersBlock(command) || lines.find("\n.\n") != lines.size() - 3)) {
            __builtin_trap();  // an answer split over lines
        }
        const std::string first = answer.substr(0, answer.find('\n'));
        if (AnswersJson(command) && first.rfind("ok ", 0) == 0 &&
            nlohmann::json::parse(first.substr(3), nullptr, false).is_discarded()) {
            __builtin_trap();  // a value answer that is not JSON
        }
    }
    Log::TakeRecorded();
    return 0;
}
