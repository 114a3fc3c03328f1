/*
 * Connects the ad simulation to the engine's frames: Install loads the configuration before
 * requesting the subsystem, and FrameBegin then passes unscaled time to Simulator::Tick.
 */
#include "platform/adnet/adnet_ticker.hpp"

#include <exception>
#include <string>

#include "platform/adnet/simulator.hpp"
#include "platform/engine/asset.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/time.hpp"

namespace lockhaul::adnet {

void AdNetTicker::FrameBegin() {
    try {
        Simulator::Get().Tick(Time::unscaledDeltaTime());
    } catch (const std::exception& e) {
        Log::Error(std::string("Ad event handler: ") + e.what());
    } catch (...) {
        // Catches thrown values not derived from std::exception, which would otherwise escape into
        // the frame loop.
        Log::Error("Ad event handler: unknown exception");
    }
}

void AdNetTicker::Install(Engine& engine) {
    Simulator::Get().LoadConfigFile(Assets::Root() / "adnet.json");
    engine.Subsystem<AdNetTicker>();
}

}  // namespace lockhaul::adnet
