/*
 * Forwards each clock read, and the change of time scale, to the engine that Engine::Current()
 * returns. No time is stored here, so the values belong to whichever engine is current at the
 * moment of the call.
 */
#include "platform/engine/time.hpp"

#include "platform/engine/engine.hpp"

namespace lockhaul {

float Time::deltaTime() {
    return Engine::Current().deltaTime();
}
float Time::unscaledDeltaTime() {
    return Engine::Current().unscaledDeltaTime();
}
double Time::time() {
    return Engine::Current().gameTime();
}
double Time::realtimeSinceStartup() {
    return Engine::Current().realTime();
}
long long Time::frameCount() {
    return Engine::Current().frameCount();
}
float Time::timeScale() {
    return Engine::Current().timeScale();
}
void Time::SetTimeScale(float scale) {
    Engine::Current().SetTimeScale(scale);
}
float Time::fixedDeltaTime() {
    return Engine::Current().fixedDeltaTime();
}

}  // namespace lockhaul
