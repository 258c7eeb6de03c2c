// The everyday jobs of `aihost archive|extract|info` on one document file, done as a user does them in
// the host. What the user sees goes to the host's transcript; failures go to errors as "aihost: ...".
#pragma once

#include <ostream>
#include <string>

namespace aihost {

class Host;

// Starts the plug-in, opens the document, shows the "Typecove" panel from its menu item, clicks
// "Update font archive", saves, prints the saved archive's font list. 0 when an archive was written and
// saved; 1 otherwise (when the Update wrote none the document is left unsaved, so an older archive in
// the file survives).
int archiveDocument(Host& host, const std::string& path, std::ostream& errors);

// Starts the plug-in, opens the document and chooses "Extract Typecove Archive...", answering the
// password prompt with password when one is asked ("" cancels it). 0 when the zip was written.
int extractDocument(Host& host, const std::string& path, const std::string& password, std::ostream& errors);

// Opens the document without starting the plug-in and prints its archive record (never the password).
int describeDocument(Host& host, const std::string& path, std::ostream& errors);

}  // namespace aihost
