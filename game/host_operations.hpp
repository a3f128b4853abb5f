#pragma once

#include <string>
#include <string_view>

namespace game {

// A host service operation: the service that offers it and the operation's name there.
struct HostOperation {
    std::string_view service;
    std::string_view name;

    // "service.name", as refusals and logs name it.
    std::string fullName() const { return std::string(service) + "." + std::string(name); }
};

// Every operation the host offers, named once for the game, the host and the test fakes.
namespace ops {

inline constexpr HostOperation WINDOW_START_DRAGGING{"window", "startDragging"};
inline constexpr HostOperation WINDOW_CLOSE{"window", "close"};
inline constexpr HostOperation WINDOW_SET_ALWAYS_ON_TOP{"window", "setAlwaysOnTop"};
inline constexpr HostOperation WINDOW_IS_ALWAYS_ON_TOP{"window", "isAlwaysOnTop"};
inline constexpr HostOperation EVENT_LISTEN{"event", "listen"};
inline constexpr HostOperation EVENT_UNLISTEN{"event", "unlisten"};
inline constexpr HostOperation STORE_LOAD{"store", "load"};
inline constexpr HostOperation STORE_GET{"store", "get"};
inline constexpr HostOperation STORE_SET{"store", "set"};
inline constexpr HostOperation STORE_SAVE{"store", "save"};
inline constexpr HostOperation STORE_KEYS{"store", "keys"};
inline constexpr HostOperation DIALOG_ASK{"dialog", "ask"};
inline constexpr HostOperation DIALOG_MESSAGE{"dialog", "message"};
inline constexpr HostOperation UPDATER_CHECK{"updater", "check"};
inline constexpr HostOperation UPDATER_DOWNLOAD{"updater", "download"};
inline constexpr HostOperation UPDATER_INSTALL{"updater", "install"};
inline constexpr HostOperation UPDATER_DOWNLOAD_AND_INSTALL{"updater", "downloadAndInstall"};
inline constexpr HostOperation PROCESS_RESTART{"process", "restart"};

}  // namespace ops

}  // namespace game
