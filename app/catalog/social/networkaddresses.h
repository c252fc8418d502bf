#pragma once

#include <QString>

namespace Catalog {

// The outside addresses the program hands to the social networks. They are build settings, so a
// network that moves its addresses needs no code change.
struct NetworkAddresses
{
    QString whatsappSend;      // the application's send address (query keys phone, text)
    QString whatsappChat;      // the click-to-chat web address ("/" + digits follows)
    QString whatsappShortHost; // the click-to-chat short-link host named in announcements
    QString facebookApp;       // the application's web-view address (query key href)
    QString facebookBase;      // the site's base address; a page name is appended
    QString facebookDomain;
    QString instagramApp;  // the application's user address (query key username)
    QString instagramBase; // the site's base address; a user name and "/" are appended
    QString instagramDomain;
};

// The addresses this build was configured with.
const NetworkAddresses &networkAddresses();

} // namespace Catalog
