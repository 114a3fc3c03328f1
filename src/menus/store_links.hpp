#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lockhaul {

/// Where the store, developer and privacy buttons lead, from assets/links.json:
///     { "storeHost": "play.google.com", "developerAccount": "Name",
///       "privacyAddress": "https://example.com/privacy" }
/// Every address is built from this configuration alone and is opened only when it is a plain
/// https address; query values are URL-encoded.
class StoreLinks {
public:
    std::string storeHost;
    std::string developerAccount;
    std::string privacyAddress;

    /// Reads assets/links.json; a missing or damaged file is an error line and empty values.
    static StoreLinks Load();

    /// https://<storeHost>/store/apps/details?id=<identifier>, or nothing (with `error` set)
    /// when the host or the identifier is not usable.
    std::optional<std::string> StorePage(std::string_view identifier, std::string& error) const;
    /// https://<storeHost>/store/apps/developer?id=<developerAccount>, or nothing with `error`.
    std::optional<std::string> DeveloperPage(std::string& error) const;
    /// The privacy address when it is a plain https address, or nothing with `error`.
    std::optional<std::string> PrivacyPage(std::string& error) const;

    /// Opens the store page of the running app (its identifier read now); a bad configuration is
    /// an error line and nothing is opened.
    static void OpenStorePage();
    static void OpenDeveloperPage();
    static void OpenPrivacyPage();

    /// Percent-encodes everything except the unreserved characters A-Z a-z 0-9 - . _ ~.
    static std::string EncodeQueryValue(std::string_view value);
    /// Whether `host` is a plain host name: labels of letters, digits and '-', joined by '.'.
    static bool IsPlainHost(std::string_view host);
};

}  // namespace lockhaul
