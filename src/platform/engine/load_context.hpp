#pragma once

#include <string>
#include <string_view>

namespace lockhaul {

class GameObject;

/// What a field needs while a scene or template file is being built: references by path are
/// resolved inside the same file.
class LoadContext {
public:
    virtual ~LoadContext() = default;
    /// The object at `path` ("Canvas/ObjectiveScreen/Close") among the file's objects, or null
    /// with `error` set.
    virtual GameObject* ResolveObject(std::string_view path, std::string& error) = 0;
};

}  // namespace lockhaul
