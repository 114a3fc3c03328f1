// The automation driver's commands for the ad network stand-ins: `ads` reads what the game asked
// of the networks, `adnet` plays the networks and the viewer.

#include <optional>
#include <string>
#include <vector>

#include "platform/adnet/ad_kind.hpp"
#include "platform/adnet/show_result.hpp"
#include "platform/adnet/simulator.hpp"
#include "platform/engine/command_registry.hpp"
#include "platform/engine/command_words.hpp"

namespace lockhaul::adnet {
namespace {

// Checks the words of a driver command, makes the matching call on the shared Simulator and sends
// back a reply. RunAdNet branches on the first word and passes `primary` and `video` on to their
// own functions, where Answer turns the simulator's result into the reply. A line that fits no
// form gets this usage text, while a wrong value in a known place often gets a more exact message.
// The `ads` command has its own handler, and the registrars at the end make both known by name.
constexpr const char* kUsage =
    "usage: adnet mode auto|manual | adnet primary interstitial|banner|rewarded load|close | "
    "adnet primary interstitial|banner fail MESSAGE | adnet primary rewarded earn | "
    "adnet video ready PLACEMENT true|false | adnet video end failed|skipped|finished";

// The simulator decides whether an action is possible at the moment; its error text goes to the
// driver unchanged.
void Answer(CommandContext& driver, const ControlResult& result) {
    if (result.Succeeded()) {
        driver.Ok();
    } else {
        driver.Error(result.error);
    }
}

void RunPrimary(CommandContext& driver, const std::vector<std::string>& args,
                const std::string& rest) {
    // The kind and the action are read before the branches below, so both must be present; args[0]
    // is still the word `primary`.
    if (args.size() < 3) {
        driver.Error(kUsage);
        return;
    }
    const std::optional<AdKind> kind = ParseAdKind(args[1]);
    if (!kind) {
        driver.Error("unknown ad kind '" + args[1] + "': interstitial, banner or rewarded");
        return;
    }
    Simulator& simulator = Simulator::Get();
    const std::string& action = args[2];
    // The exact count refuses a line with extra words instead of ignoring them. `fail` is the
    // exception, as its message may have several words.
    if (action == "load" && args.size() == 3) {
        Answer(driver, simulator.CompleteOldestLoad(*kind));
    } else if (action == "fail" && *kind != AdKind::Rewarded) {
        // The message is the rest of the line as written, blanks included.
        const std::string message = TextAfterWords(rest, 3);
        // Three words are enough for the size check above, so a bare `fail` gets as far as this
        // and is refused here.
        if (message.empty()) {
            driver.Error("adnet primary " + args[1] + " fail needs a MESSAGE");
            return;
        }
        Answer(driver, simulator.FailOldestLoad(*kind, message));
    } else if (action == "close" && args.size() == 3) {
        Answer(driver, simulator.CloseShown(*kind));
    } else if (action == "earn" && *kind == AdKind::Rewarded && args.size() == 3) {
        Answer(driver, simulator.EarnReward());
    } else {
        driver.Error(kUsage);
    }
}

void RunVideo(CommandContext& driver, const std::vector<std::string>& args) {
    Simulator& simulator = Simulator::Get();
    if (args.size() == 4 && args[1] == "ready") {
        // Without this check the comparison below would take another word, such as "yes", for
        // false.
        if (args[3] != "true" && args[3] != "false") {
            driver.Error("adnet video ready PLACEMENT needs true or false");
            return;
        }
        Answer(driver, simulator.SetVideoReady(args[2], args[3] == "true"));
    } else if (args.size() == 3 && args[1] == "end") {
        const std::optional<ShowResult> result = ParseShowResult(args[2]);
        if (!result) {
            driver.Error("unknown result '" + args[2] + "': failed, skipped or finished");
            return;
        }
        Answer(driver, simulator.EndVideo(*result));
    } else {
        driver.Error(kUsage);
    }
}

void RunAdNet(CommandContext& driver, const std::vector<std::string>& args,
              const std::string& rest) {
    if (args.empty()) {
        driver.Error(kUsage);
        return;
    }
    // The mode word is checked within the condition, so an unknown mode falls through to the usage
    // text and the call below need only compare with "manual".
    if (args[0] == "mode" && args.size() == 2 && (args[1] == "auto" || args[1] == "manual")) {
        Simulator::Get().SetManual(args[1] == "manual");
        driver.Ok();
    } else if (args[0] == "primary") {
        RunPrimary(driver, args, rest);
    } else if (args[0] == "video") {
        RunVideo(driver, args);
    } else {
        driver.Error(kUsage);
    }
}

void TakeAdRecord(CommandContext& driver, const std::vector<std::string>& args,
                  const std::string&) {
    // Arguments are refused before the record is taken, so a mistyped command does not use up
    // entries that the next `ads` should report.
    if (!args.empty()) {
        driver.Error("usage: ads");
        return;
    }
    driver.Block(Simulator::Get().TakeRecord());
}

// These objects register the commands as they are constructed during static initialisation.
// Nothing refers to them by name, so a linker may drop this object file from a static library, and
// the commands with it, unless it is linked in explicitly.
const CommandRegistry::Registrar kAds(
    "ads", "ads (what the game asked of the ad networks since the last time)", TakeAdRecord);
const CommandRegistry::Registrar kAdNet(
    "adnet", "adnet mode|primary|video ... (plays the ad networks and the viewer)", RunAdNet);

}  // namespace
}  // namespace lockhaul::adnet
