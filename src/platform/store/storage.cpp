/*
 * Maps each Storage value to a fixed lowercase label; a value that matches no enumerator drops out
 * of the switch and gives "unknown".
 */
#include "platform/store/storage.hpp"

namespace lockhaul {

const char* StorageName(Storage storage) {
    switch (storage) {
        case Storage::File:
            return "file";
        case Storage::Memory:
            return "memory";
        case Storage::ReadOnly:
            return "read-only";
        case Storage::Unsaved:
            return "unsaved";
        case Storage::InUse:
            return "in use";
    }
    return "unknown";
}

}  // namespace lockhaul
