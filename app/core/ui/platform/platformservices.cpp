/*
 * Builds the desktop's services and keeps them for the run. desktop() only describes the work as a
 * set of functions; registerAll runs them, and each one hands its new service back through
 * provide, which takes ownership. Printing keeps a reference to the file dialogs, so these must be
 * registered first, and the member order destroys them after printing.
 */
#include "core/ui/platform/platformservices.h"

#include "core/ui/platform/deeplinks.h"
#include "core/ui/platform/desktopfiledialogs.h"
#include "core/ui/platform/desktopprinting.h"
#include "core/ui/platform/desktopurlopening.h"
#include "core/ui/platform/sharestub.h"

namespace Core::Ui {

PlatformServices::Entries PlatformServices::desktop()
{
    Entries entries;
    entries.deepLinks = [](PlatformServices &s) { s.provide(std::make_unique<DeepLinks>()); };
    entries.fileDialogs = [](PlatformServices &s) {
        s.provide(std::make_unique<DesktopFileDialogs>());
    };
    entries.printing = [](PlatformServices &s) {
        s.provide(std::make_unique<DesktopPrinting>(s.fileDialogs()));
    };
    entries.sharing = [](PlatformServices &s) { s.provide(std::make_unique<ShareStub>()); };
    entries.urlOpening = [](PlatformServices &s) {
        s.provide(std::make_unique<DesktopUrlOpening>());
    };
    return entries;
}

// Defined here, where the service types are complete, because the header only forward-declares
// them and unique_ptr needs the full type to delete.
PlatformServices::PlatformServices() = default;
PlatformServices::~PlatformServices() = default;

void PlatformServices::registerAll(const Entries &entries)
{
    if (m_registered)
        return;
    // Set before the entries run, so an entry that calls registerAll again returns at once.
    m_registered = true;
    // The order of this list is the order of registration. An empty entry is skipped, as calling
    // an empty std::function throws; its service then stays null.
    for (const Entry *entry : {&entries.deepLinks, &entries.fileDialogs, &entries.printing,
                               &entries.sharing, &entries.urlOpening})
        if (*entry)
            (*entry)(*this);
}

void PlatformServices::provide(std::unique_ptr<DeepLinks> service)
{
    m_deepLinks = std::move(service);
}
void PlatformServices::provide(std::unique_ptr<FileDialogs> service)
{
    // Assigning destroys the previous service, so this one must not be replaced once
    // DesktopPrinting refers to it.
    m_fileDialogs = std::move(service);
}
void PlatformServices::provide(std::unique_ptr<Printing> service)
{
    m_printing = std::move(service);
}
void PlatformServices::provide(std::unique_ptr<Sharing> service)
{
    m_sharing = std::move(service);
}
void PlatformServices::provide(std::unique_ptr<UrlOpening> service)
{
    m_urlOpening = std::move(service);
}

} // namespace Core::Ui
