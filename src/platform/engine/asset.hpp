#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>

namespace lockhaul {

/// Base of every asset loaded by name from assets/ (clips, sprites, materials, meshes, templates).
class Asset {
public:
    virtual ~Asset() = default;
    /// The name the asset was loaded by, as scene files write it.
    const std::string& assetName() const { return assetName_; }
    void SetAssetName(std::string name) { assetName_ = std::move(name); }

private:
    std::string assetName_;
};

/// Loads assets by name and keeps them for the run. An asset type T provides
/// `static std::shared_ptr<T> LoadAsset(std::string_view name, std::string& error)`.
class Assets {
public:
    /// The folder that holds the game's assets.
    static const std::filesystem::path& Root();
    static void SetRoot(std::filesystem::path root);

    /// The asset of type T named `name`, loaded once and cached; null with `error` set when it
    /// cannot be loaded.
    template <class T>
    static std::shared_ptr<T> Load(std::string_view name, std::string& error) {
        auto key = std::make_pair(std::type_index(typeid(T)), std::string(name));
        auto& cache = Cache();
        if (auto it = cache.find(key); it != cache.end()) {
            return std::static_pointer_cast<T>(it->second);
        }
        std::shared_ptr<T> asset = T::LoadAsset(name, error);
        if (asset) {
            asset->SetAssetName(std::string(name));
            cache.emplace(std::move(key), asset);
        }
        return asset;
    }

    /// Maps an asset name to a file below `Root()/folder`, trying each extension in turn. Names
    /// are relative ('/' separates sub-folders); an empty, absolute or '..' name, or one with
    /// characters outside [A-Za-z0-9 _.-/], is refused with `error` set.
    static std::filesystem::path FindFile(std::string_view folder, std::string_view name,
                                          std::initializer_list<std::string_view> extensions,
                                          std::string& error);
    /// Whether `name` is a safe asset name (see FindFile).
    static bool IsSafeName(std::string_view name);
    /// Drops every cached asset (tests, or after a lost graphics context).
    static void ClearCache();

private:
    static std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>>& Cache();
};

}  // namespace lockhaul
