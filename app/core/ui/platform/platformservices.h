#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string_view>

namespace Core::Ui {

class DeepLinks;
class FileDialogs;
class Printing;
class Sharing;
class UrlOpening;

// The program's native services, one of each: incoming deep links, file dialogs, printing, the
// general share and opening addresses. They are registered once per run, in that order, before
// the run's first view is put into its window, and live as long as the run.
class PlatformServices
{
public:
    // A service's registration entry: it puts its service into `services` (it may use the ones
    // registered before it).
    using Entry = std::function<void(PlatformServices &services)>;
    struct Entries
    {
        Entry deepLinks;
        Entry fileDialogs;
        Entry printing;
        Entry sharing;
        Entry urlOpening;
    };
    static constexpr std::array<std::string_view, 5> names = {
        "DeepLinkPlugin", "FileDialogPlugin", "PrintPlugin", "SharePlugin", "UrlOpenPlugin"};

    // The desktop's own services.
    static Entries desktop();

    PlatformServices();
    ~PlatformServices();
    PlatformServices(const PlatformServices &) = delete;
    PlatformServices &operator=(const PlatformServices &) = delete;

    // Calls each entry once, in the order above; a later call does nothing.
    void registerAll(const Entries &entries);
    bool registered() const { return m_registered; }

    void provide(std::unique_ptr<DeepLinks> service);
    void provide(std::unique_ptr<FileDialogs> service);
    void provide(std::unique_ptr<Printing> service);
    void provide(std::unique_ptr<Sharing> service);
    void provide(std::unique_ptr<UrlOpening> service);

    // Each exists once registered.
    DeepLinks &deepLinks() const { return *m_deepLinks; }
    FileDialogs &fileDialogs() const { return *m_fileDialogs; }
    Printing &printing() const { return *m_printing; }
    Sharing &sharing() const { return *m_sharing; }
    UrlOpening &urlOpening() const { return *m_urlOpening; }

private:
    bool m_registered = false;
    std::unique_ptr<DeepLinks> m_deepLinks;
    std::unique_ptr<FileDialogs> m_fileDialogs;
    std::unique_ptr<Printing> m_printing;
    std::unique_ptr<Sharing> m_sharing;
    std::unique_ptr<UrlOpening> m_urlOpening;
};

} // namespace Core::Ui
