// Fuzzes the Wavefront OBJ reader; a parsed mesh's indices must all point at its vertices.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/engine/mesh.hpp"

using namespace lockhaul;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    const auto mesh =
        Mesh::ParseObj(std::string_view(reinterpret_cast<const char*>(data), size), error);
    if (mesh) {
        for (const auto index : mesh->indices) {
            if (static_cast<size_t>(index) >= mesh->positions.size()) {
                __builtin_trap();
            }
        }
    }
    return 0;
}
