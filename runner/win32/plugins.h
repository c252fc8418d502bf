#pragma once

#include <array>
#include <string_view>

class Engine;
class PluginRegistrar;

// The native plug-ins and their registration entries, in the order they are registered.
struct Plugins
{
    using Entry = void (*)(PluginRegistrar *registrar);

    Entry deepLink;
    Entry fileDialog;
    Entry print;
    Entry share;
    Entry urlOpen;

    static constexpr std::array<std::string_view, 5> names = {
        "DeepLinkPlugin", "FileDialogPlugin", "PrintPlugin", "SharePlugin", "UrlOpenPlugin"};

    // Each plug-in, in order, with the engine's registrar kept under its name. Nothing is read
    // back.
    void registerWith(Engine &engine) const;
};
