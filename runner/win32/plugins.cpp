/*
 * Calls the five registration entries in order, each with the registrar of the same-numbered name.
 */
#include "plugins.h"

#include "engine.h"

#include <string>

void Plugins::registerWith(Engine &engine) const
{
    const std::array<Entry, 5> entries = {deepLink, fileDialog, print, share, urlOpen};
    for (std::size_t i = 0; i < entries.size(); ++i)
        entries[i](engine.registrarFor(std::string(names[i])));
}
