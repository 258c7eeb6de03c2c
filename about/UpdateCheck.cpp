// The check for a newer version: the schedule of automatic checks, the version request and its reply,
// and the download of the new version's link.
#include <algorithm>
#include <string>
#include <utility>

#include "Notices.h"
#include "Preferences.h"
#include "ProductInfo.h"
#include "hdicore/Alert.h"
#include "hdicore/Date.h"
#include "hdicore/Duration.h"
#include "hdicore/Illustrator.h"

namespace nv {

namespace {

using tcove::product::kCode;
using tcove::product::kLine;
using tcove::product::kMakerSiteURL;
using tcove::product::kName;
using tcove::product::kSupportAddress;
using tcove::product::kVersion;
using tcove::product::kVersionNumber;

const int32_t kShortestInterval = 1;
const int32_t kLongestInterval = 180;

// The site's host name, as the alert names the web site.
std::string makerHostName() {
  std::string host = kMakerSiteURL;
  const std::string::size_type scheme = host.find("://");
  if (scheme != std::string::npos) host.erase(0, scheme + 3);
  return host.substr(0, host.find('/'));
}

bool isSuccess(int32_t httpStatus) { return httpStatus >= 200 && httpStatus <= 299; }

void openInBrowser(const std::string& url) { hdi::core::Illustrator::instance()->openURL(url); }

bool isDownloadHandler(nvBasePrefs::RequestHandler handler) {
  return handler == &nvBasePrefs::onDownloadReply || handler == &nvBasePrefs::onDownloadError;
}

}  // namespace

void nvBasePrefs::onAutoCheckTimer() {
  if (autoCheckDone) return;
  // One chance per launch, whatever the tests below decide.
  autoCheckDone = true;
  if (autoCheck && checkDue) checkForUpdate(false);
}

void nvBasePrefs::scheduleNextCheck() {
  checkIntervalDays = std::min(std::max(checkIntervalDays, kShortestInterval), kLongestInterval);
  // The update dialog shows the interval as stored from now on, not a text typed before the clamp.
  daysText = std::to_string(checkIntervalDays);
  const hdi::core::Date next = hdi::core::Date::current() + hdi::core::Duration(checkIntervalDays);
  nextCheckDate = next.format("Y-m-d");
  checkDue = false;
  savePrefs();
}

void nvBasePrefs::checkForUpdate(bool manual) {
  manualCheck = manual;
  startRequest(std::string(kMakerSiteURL) + "/check/currentversion.php?p=" + kCode + kLine,
               &nvBasePrefs::onVersionReply, &nvBasePrefs::onVersionError);
}

void nvBasePrefs::onVersionReply() {
  if (!pendingRequest) return;
  const std::string body = pendingRequest->content();
  const int32_t status = pendingRequest->status();
  pendingRequest.reset();

  // An error page is no answer, whatever its body begins with; nor is a body that does not begin with a
  // decimal number, the one form the server answers in: an empty one, or a page without a leading number
  // (a captive portal's login page, whose "Information" or "Nancy's" would read as infinity or
  // not-a-number).
  double value = 0;
  if (!isSuccess(status) || !readLeadingDecimal(body, value)) {
    if (manualCheck) {
      hdi::core::alert(std::string("Software update check for ") + kName + " plugin failed. Please check " +
                       makerHostName() + " web site for a product update, then contact " + kSupportAddress +
                       " if this problem persists.");
    }
    manualCheck = false;
    return;
  }

  bool showDialog = false;
  if (value <= kVersionNumber && manualCheck) {
    updateLabel.setText(std::string("Your ") + kName + " plugin is up to date.");
    showDialog = true;
  }
  if (value > kVersionNumber) {
    updateLabel.setText(std::string(kName) + " (version " + kVersion + ") update is available: " + body);
    showDialog = true;
  }
  if (!showDialog) {
    if (value == -1) {
      postMessage(std::string("This version of ") + kName + " is not currently supported.");
    } else if (value == 0) {
      postMessage(std::string("The plugin ") + kName + " is not currently listed. Please contact " + kSupportAddress +
                  ".");
    }
    return;
  }

  daysField.setText(daysText);
  autoCheckBox.setChecked(autoCheck);
  if (autoCheck) {
    daysField.focus();
  } else {
    daysField.unfocus();
  }
  updateDialog.showModal();

  scheduleNextCheck();
  checkDue = false;
  manualCheck = false;
}

void nvBasePrefs::onVersionError() {
  if (!pendingRequest) return;
  const std::string error = pendingRequest->errorString();
  pendingRequest.reset();
  // The user who asked hears of every failure (an untrusted certificate as much as an offline computer);
  // an automatic check fails silently.
  if (manualCheck) {
    postMessage(std::string("Unable to establish internet connection to check for ") + kName + " plugin update: " +
                error);
  }
}

void nvBasePrefs::startDownload(bool beta) {
  const hdi::core::Illustrator* application = hdi::core::Illustrator::instance();
  const std::string betaTag = beta ? "_beta" : "";
  downloadFileName = std::string(kName) + kLine + "-" + std::to_string(application->majorVersion()) + "x" +
                     std::to_string(application->bitness());
  downloadURL = std::string(kMakerSiteURL) + "/software/plugins/win" + betaTag + "/" + downloadFileName + betaTag +
                ".zip";
  if (!startRequest(downloadURL, &nvBasePrefs::onDownloadReply, &nvBasePrefs::onDownloadError)) {
    openInBrowser(downloadURL);
  }
}

// The link opens whatever the request's outcome.
void nvBasePrefs::onDownloadReply() {
  pendingRequest.reset();
  openInBrowser(downloadURL);
}

void nvBasePrefs::onDownloadError() { onDownloadReply(); }

bool nvBasePrefs::startRequest(const std::string& url, RequestHandler onResponse, RequestHandler onError) {
  requestRelays.emplace_back(this, onResponse, onError);
  RequestRelay& relay = requestRelays.back();
  std::unique_ptr<hdi::core::InternetGET> request(
      hdi::core::makeInternetGET(url, hdi::core::__Callback<RequestRelay>(&relay, &RequestRelay::responded),
                                 hdi::core::__Callback<RequestRelay>(&relay, &RequestRelay::failed)));
  // A request still in flight is not freed under its transfer: its own completion frees it.
  if (pendingRequest) replacedRequests.push_back(std::move(pendingRequest));
  pendingRequest = std::move(request);
  if (!pendingRequest) {
    requestRelays.pop_back();
    return false;
  }
  relay.request = pendingRequest.get();
  pendingRequest->start();
  return true;
}

void nvBasePrefs::finishRequest(const RequestRelay* relay, RequestHandler handler) {
  const hdi::core::InternetGET* request = relay->request;
  requestRelays.remove_if([relay](const RequestRelay& each) { return &each == relay; });
  if (request == pendingRequest.get()) {
    (this->*handler)();
    return;
  }
  auto replaced = std::find_if(replacedRequests.begin(), replacedRequests.end(),
                               [request](const std::unique_ptr<hdi::core::InternetGET>& each) {
                                 return each.get() == request;
                               });
  if (replaced == replacedRequests.end()) return;
  const std::unique_ptr<hdi::core::InternetGET> finished = std::move(*replaced);
  replacedRequests.erase(replaced);
  // A newer request answers the version question; a download the user asked for still opens its link.
  if (isDownloadHandler(handler)) openInBrowser(finished->url());
}

}  // namespace nv
