/*
 * Gives components their link to the running engine: enabling, timed calls and routines are
 * checked here and then handed to Engine::Current() and its schedulers. The component keeps only
 * its own flags and a cached type entry.
 */
#include "platform/engine/component.hpp"

#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/registry.hpp"

namespace lockhaul {

Component::~Component() = default;

Transform& Component::transform() const {
    return gameObject_->transform();
}

// The flag is stored before the engine is told, because the engine reads it to choose between
// enabling and disabling. Outside the world only the flag changes, and activation reads it later.
void Component::SetEnabled(bool enabled) {
    if (enabled == enabled_) {
        return;
    }
    enabled_ = enabled;
    if (gameObject_ && gameObject_->inWorld()) {
        Engine::Current().OnEnabledChanged(*this);
    }
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && gameObject_ && gameObject_->activeInHierarchy();
}

const std::string& Component::typeName() const {
    static const std::string unregistered;
    // Only a successful lookup is cached, so an unregistered type is looked up again on each call.
    if (!typeInfo_) {
        typeInfo_ = Registry::Find(typeid(*this));
    }
    return typeInfo_ ? typeInfo_->name : unregistered;
}

namespace {

// Checked when the call is scheduled, so a misspelt name is logged at once and not when the delay
// runs out.
bool HasOperation(const Component& component, std::string_view operation) {
    const TypeInfo* info = Registry::Find(typeid(component));
    if (info && info->FindOperation(operation)) {
        return true;
    }
    Log::Error("Invoke: " + (info ? info->name : std::string("an unregistered component")) +
               " has no operation '" + std::string(operation) + "'");
    return false;
}

}  // namespace

void Component::Invoke(std::string_view operation, float delaySeconds) {
    if (!HasOperation(*this, operation)) {
        return;
    }
    Engine& engine = Engine::Current();
    // A negative delay counts as zero. The period of -1 marks a single call; InvokeRepeating
    // clamps its period to zero or more, so the two cannot be confused.
    engine.invokes().Schedule(*this, operation, engine.gameTime() + std::max(0.0f, delaySeconds),
                              -1);
}

void Component::InvokeRepeating(std::string_view operation, float firstDelaySeconds,
                                float periodSeconds) {
    if (!HasOperation(*this, operation)) {
        return;
    }
    Engine& engine = Engine::Current();
    engine.invokes().Schedule(*this, operation,
                              engine.gameTime() + std::max(0.0f, firstDelaySeconds),
                              std::max(0.0f, periodSeconds));
}

void Component::CancelInvoke(std::string_view operation) {
    // An empty name is ignored here because an empty name passed to Cancel means every call of the
    // component.
    if (operation.empty()) {
        return;
    }
    Engine::Current().invokes().Cancel(*this, operation);
}

void Component::CancelInvoke() {
    Engine::Current().invokes().Cancel(*this, {});
}

bool Component::IsInvoking(std::string_view operation) const {
    return Engine::Current().invokes().IsPending(*this, operation);
}

void Component::StartRoutine(Routine routine) {
    // Only the object's activity is checked, so a disabled component on an active object can still
    // start a routine.
    if (!gameObject_ || !gameObject_->activeInHierarchy()) {
        Log::Error("StartRoutine: '" + (gameObject_ ? gameObject_->name() : std::string("?")) +
                   "' is inactive; the routine does not start");
        return;
    }
    Engine::Current().routines().Start(*this, std::move(routine));
}

void Component::StopAllRoutines() {
    Engine::Current().routines().StopAll(*this);
}

}  // namespace lockhaul
