/*
 * Supplies the functions that register the Windows plug-ins, each putting one handler on one named
 * channel. Handlers take the request as text and answer with text. Only the address channel acts
 * on the system, by handing an accepted address to the shell; the others give fixed answers.
 */
#include "windowsplugins.h"

#include "engine.h"

#include <windows.h>

#include <shellapi.h>

#include <string>

namespace {

// Only addresses of the web, mail and telephone are handed to the system.
bool openableAddress(const std::string &address)
{
    // rfind from position 0 can match only at the start, so this is a prefix test. It is
    // case-sensitive: "tel:123" passes, "TEL:123" does not.
    for (const char *scheme : {"https://", "http://", "mailto:", "tel:"})
        if (address.rfind(scheme, 0) == 0)
            return true;
    return false;
}

// Converts in two passes, first measuring and then filling. Invalid UTF-8 makes the first pass
// give 0, so the result is empty, as for empty input.
std::wstring wide(const std::string &utf8)
{
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                                           int(utf8.size()), nullptr, 0);
    std::wstring out(std::size_t(length > 0 ? length : 0), L'\0');
    if (length > 0)
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), int(utf8.size()),
                            out.data(), length);
    return out;
}

void registerDeepLinks(PluginRegistrar *registrar)
{
    // No link scheme is registered with Windows by this build: the stream stays empty.
    registrar->setChannelHandler("vendalia/deep_links", [](const std::string &) { return ""; });
}

void registerFileDialogs(PluginRegistrar *registrar)
{
    registrar->setChannelHandler("vendalia/file_dialog", [](const std::string &) { return ""; });
}

void registerPrinting(PluginRegistrar *registrar)
{
    registrar->setChannelHandler("vendalia/printing", [](const std::string &request) {
        if (request == "capabilities")
            return std::string("{\"canPrint\":false,\"canShare\":false,\"canRaster\":false}");
        // An explicit std::string, because both returns of the lambda must have the same type.
        return std::string();
    });
}

void registerSharing(PluginRegistrar *registrar)
{
    registrar->setChannelHandler("vendalia/share", [](const std::string &) { return ""; });
}

void registerUrlOpening(PluginRegistrar *registrar)
{
    registrar->setChannelHandler("vendalia/url_opening", [](const std::string &request) {
        // The space belongs to the prefix: "canOpen " is 8 characters and "open " is 5, so "open
        // tel:123" leaves "tel:123".
        if (request.rfind("canOpen ", 0) == 0)
            return std::string(openableAddress(request.substr(8)) ? "true" : "false");
        // The address is tested again here, so opening does not rely on an earlier canOpen.
        if (request.rfind("open ", 0) == 0 && openableAddress(request.substr(5))) {
            const auto result = reinterpret_cast<INT_PTR>(
                ShellExecuteW(nullptr, L"open", wide(request.substr(5)).c_str(), nullptr, nullptr,
                              SW_SHOWNORMAL));
            // ShellExecuteW reports success by a value above 32; lower values are error codes.
            return std::string(result > 32 ? "true" : "false");
        }
        return std::string("false");
    });
}

} // namespace

Plugins WindowsPlugins::entries()
{
    // A register function takes effect only when it is listed here.
    return Plugins{registerDeepLinks, registerFileDialogs, registerPrinting, registerSharing,
                   registerUrlOpening};
}
