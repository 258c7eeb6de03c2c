#include "hdicore/InternetGET.h"

#include <curl/curl.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>

#include "HostSuites.h"
#include "PluginState.h"
#include "UrlScheme.h"

namespace hdi {
namespace core {

struct InternetGET::State {
  enum class Outcome { kNone, kResponse, kError };

  std::string url;
  std::unique_ptr<Callback> response;
  std::unique_ptr<Callback> error;
  bool started = false;
  // Set when the client deleted the request or the kit shuts down: the transfer stops, no callback runs.
  std::atomic<bool> cancelled{false};

  // Taken on the main thread at start, read by the worker.
  std::string connectTo;
  std::string caFile;
  AIErr (*post)(TCTaskProc proc, void* data) = nullptr;

  std::mutex mutex;
  Outcome outcome = Outcome::kNone;
  int32_t status = 0;
  std::string body;
  std::string errorText;
  // Main thread only: the outcome is shown to the client once its callback is due.
  bool delivered = false;
};

namespace {

// The text a failed request reports when no connection could be had at all.
const char kOfflineText[] = "The Internet appears to be offline.";

using StatePtr = std::shared_ptr<InternetGET::State>;

const long kConnectTimeoutSeconds = 15;
const long kTotalTimeoutSeconds = 60;

// Transfers whose worker has not been joined yet, by the number handed to the main-thread task. The
// worker posts its number, never a pointer, so that a task the host runs late finds nothing.
class Transfers {
 public:
  void add(uint64_t id, const StatePtr& state, std::thread worker) {
    std::lock_guard<std::mutex> lock(mutex_);
    running_[id] = Running{state, std::move(worker)};
  }

  uint64_t nextId() {
    std::lock_guard<std::mutex> lock(mutex_);
    return nextId_++;
  }

  // Takes the transfer off the list and waits for its worker (which has finished its work).
  StatePtr finish(uint64_t id) {
    Running entry;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      auto found = running_.find(id);
      if (found == running_.end()) return nullptr;
      entry = std::move(found->second);
      running_.erase(found);
    }
    if (entry.worker.joinable()) entry.worker.join();
    return entry.state;
  }

  // At unload or exit the kit has shut down and joined every worker. A worker still here belongs to a
  // kit that never shut down: it is cancelled and left to the process, since waiting for it could
  // wait on a host that is already gone.
  ~Transfers() {
    gone = true;
    for (auto& entry : running_) {
      entry.second.state->cancelled = true;
      if (entry.second.worker.joinable()) entry.second.worker.detach();
    }
  }

  static bool gone;

  // Cancels every transfer and waits for the workers; a cancelled transfer stops within about a second.
  void stopAll() {
    std::map<uint64_t, Running> stopping;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping.swap(running_);
    }
    for (auto& entry : stopping) entry.second.state->cancelled = true;
    for (auto& entry : stopping)
      if (entry.second.worker.joinable()) entry.second.worker.join();
  }

 private:
  struct Running {
    StatePtr state;
    std::thread worker;
  };
  std::mutex mutex_;
  std::map<uint64_t, Running> running_;
  uint64_t nextId_ = 1;
};

bool Transfers::gone = false;

// Goes with the module, so that a leak check at unload stays meaningful; null once destroyed.
Transfers* transfers() {
  static Transfers all;
  return Transfers::gone ? nullptr : &all;
}

// The body as it arrives, kept up to the bound.
struct BodyBuffer {
  std::string bytes;
  bool tooLong = false;
};

size_t appendBody(char* data, size_t size, size_t count, void* userData) {
  BodyBuffer& body = *static_cast<BodyBuffer*>(userData);
  const size_t length = size * count;
  if (length > kMaxBodyBytes - body.bytes.size()) {
    // Taking less than was given ends the transfer here: a server cannot fill the memory.
    body.tooLong = true;
    return 0;
  }
  body.bytes.append(data, length);
  return length;
}

int stopWhenCancelled(void* userData, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<InternetGET::State*>(userData)->cancelled.load() ? 1 : 0;
}

// The whole transfer on the worker: a body (whatever the status) or the reason there is none.
void transfer(InternetGET::State& state) {
  BodyBuffer body;
  std::string errorText;
  long status = 0;
  bool answered = false;
  CURL* curl = curl_easy_init();
  if (!curl) {
    errorText = "The HTTP client could not be set up.";
  } else {
    char errorBuffer[CURL_ERROR_SIZE] = "";
    curl_slist* headers = nullptr;
    headers = curl_slist_append(headers, "Cache-Control: no-cache");
    headers = curl_slist_append(headers, "Pragma: no-cache");
    curl_slist* connectTo = nullptr;
    if (!state.connectTo.empty()) connectTo = curl_slist_append(connectTo, state.connectTo.c_str());

    curl_easy_setopt(curl, CURLOPT_URL, state.url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
#if LIBCURL_VERSION_NUM >= 0x075500
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
#else
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTPS));
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS, static_cast<long>(CURLPROTO_HTTPS));
#endif
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!state.caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, state.caFile.c_str());
    if (connectTo) curl_easy_setopt(curl, CURLOPT_CONNECT_TO, connectTo);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, kTotalTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &appendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &stopWhenCancelled);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &state);

    const CURLcode result = curl_easy_perform(curl);
    // A body too long to keep arrived all the same: it is answered, without the body.
    answered = result == CURLE_OK || body.tooLong;
    if (body.tooLong) body.bytes.clear();
    if (answered) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    if (!answered) {
      errorText = errorBuffer[0] ? errorBuffer : curl_easy_strerror(result);
      // No name lookup or no connection at all: say so in the words clients look for.
      if (result == CURLE_COULDNT_RESOLVE_HOST || result == CURLE_COULDNT_CONNECT)
        errorText = std::string(kOfflineText) + " (" + errorText + ")";
    }

    curl_easy_cleanup(curl);
    curl_slist_free_all(connectTo);
    curl_slist_free_all(headers);
  }
  std::lock_guard<std::mutex> lock(state.mutex);
  state.outcome = answered ? InternetGET::State::Outcome::kResponse : InternetGET::State::Outcome::kError;
  state.status = static_cast<int32_t>(status);
  state.body = std::move(body.bytes);
  state.errorText = std::move(errorText);
}

void* taskData(uint64_t id) { return reinterpret_cast<void*>(static_cast<uintptr_t>(id)); }

// On the main thread: runs the one callback of a transfer the client still holds. The client may
// delete the request inside it; the state lives on through the copy held here.
void deliver(void* data) {
  try {
    Transfers* all = transfers();
    StatePtr state = all ? all->finish(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(data))) : nullptr;
    if (!state || state->cancelled.load()) return;
    state->delivered = true;
    const bool answered = state->outcome == InternetGET::State::Outcome::kResponse;
    const std::unique_ptr<Callback>& callback = answered ? state->response : state->error;
    if (callback) callback->execute();
  } catch (...) {
  }
}

void work(const StatePtr& state, uint64_t id) {
  try {
    transfer(*state);
  } catch (...) {
    std::lock_guard<std::mutex> lock(state->mutex);
    state->outcome = InternetGET::State::Outcome::kError;
    state->errorText = "The request failed.";
  }
  // A cancelled transfer posts too, so that its worker is joined; after a shutdown the task finds nothing.
  state->post(&deliver, taskData(id));
}

}  // namespace

InternetGET::InternetGET(std::shared_ptr<State> state) : state_(std::move(state)) {}

InternetGET::~InternetGET() { state_->cancelled = true; }

void InternetGET::start() {
  if (state_->started || !Plugin::instance()) return;
  const TCSystemSuite* system = internal::systemSuite();
  Transfers* all = transfers();
  if (!system || !system->PostToMainThread || !all) return;
  state_->started = true;
  static std::once_flag curlReady;
  std::call_once(curlReady, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  const char* connectTo = nullptr;
  const char* caFile = nullptr;
  if (system->NetworkSettings && system->NetworkSettings(&connectTo, &caFile) == kSPNoError) {
    state_->connectTo = connectTo ? connectTo : "";
    state_->caFile = caFile ? caFile : "";
  }
  state_->post = system->PostToMainThread;
  const uint64_t id = all->nextId();
  StatePtr state = state_;
  all->add(id, state, std::thread([state, id] { work(state, id); }));
}

std::string InternetGET::url() const { return state_->url; }

std::string InternetGET::content() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->delivered && state_->outcome == State::Outcome::kResponse ? state_->body : "";
}

int32_t InternetGET::status() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->delivered && state_->outcome == State::Outcome::kResponse ? state_->status : 0;
}

std::string InternetGET::errorString() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->delivered && state_->outcome == State::Outcome::kError ? state_->errorText : "";
}

InternetGET* makeInternetGET(const std::string& url, const Callback& response, const Callback& error) {
  if (!Plugin::instance() || !internal::hasScheme(url, "https://")) return nullptr;
  auto state = std::make_shared<InternetGET::State>();
  state->url = url;
  state->response.reset(response.clone());
  state->error.reset(error.clone());
  return new InternetGET(state);
}

namespace internal {

void stopInternetTransfers() {
  if (Transfers* all = transfers()) all->stopAll();
}

}  // namespace internal

}  // namespace core
}  // namespace hdi
