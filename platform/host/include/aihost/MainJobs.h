// The everyday jobs of `aihost archive|extract|info` on one document file, done as a user does them in
// the host. What the user sees goes to the host's transcript; failures go to errors as "aihost: ...".
#pragma once

#include <ostream>
#include <string>

namespace aihost {

class Host;

// Starts the plug-in, opens the document, shows the "Typecove" panel from its menu item, clicks
// "Update font archive", saves, prints the saved archive's font list. 0 when the Update built an archive
// (fonts not activated or not copied included) and the saved file holds it, and when the document has no
// text, so nothing to archive (it is then not saved); 1 otherwise. A build that fails, whether or not the
// record keeps an older archive, leaves the document unsaved and prints the plug-in's alerts on errors.
int archiveDocument(Host& host, const std::string& path, std::ostream& errors);

// Starts the plug-in, opens the document and chooses "Extract Typecove Archive...", answering the
// password prompt with password when one is asked ("" cancels it). 0 when the file beside the document
// was written and holds the record's zip; 1 otherwise.
int extractDocument(Host& host, const std::string& path, const std::string& password, std::ostream& errors);

// Opens the document without starting the plug-in and prints its archive record (never the password).
// 0 when the document was read and its record printed ("record: none" included); 1 when it cannot be read.
int describeDocument(Host& host, const std::string& path, std::ostream& errors);

}  // namespace aihost
