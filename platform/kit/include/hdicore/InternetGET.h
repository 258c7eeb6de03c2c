// An asynchronous HTTPS GET: the transfer runs on a worker thread of the kit, and exactly one of the two
// callbacks runs later on the main thread (unless the host shuts down first).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "hdicore/Callback.h"

namespace hdi {
namespace core {

// The most bytes of a body that a request keeps (1 MB). A longer body stops the transfer at that point and
// is given to the client as no body at all.
const size_t kMaxBodyBytes = 1024 * 1024;

class InternetGET {
 public:
  ~InternetGET();
  InternetGET(const InternetGET&) = delete;
  InternetGET& operator=(const InternetGET&) = delete;

  // Starts the transfer (once); never served from a cache; certificates are checked.
  void start();
  std::string url() const;
  // The whole body received; "" before the response callback, and for a body longer than kMaxBodyBytes.
  std::string content() const;
  // The HTTP status of the response (200, 404...); 0 before the response callback.
  int32_t status() const;
  // A human-readable text of the failure; "" before the error callback.
  std::string errorString() const;

  struct State;

 private:
  explicit InternetGET(std::shared_ptr<State> state);
  friend InternetGET* makeInternetGET(const std::string& url, const Callback& response, const Callback& error);
  std::shared_ptr<State> state_;
};

// A new request that does not start by itself, owned by the caller; null when none can be made (the kit
// is not initialised, or the address is not an https:// URL). The response callback runs when a body
// arrived, whatever the HTTP status (status() tells it), also when it was too long to keep; the error
// callback when no connection or no response could be had.
// The caller may delete the request inside either callback; deleting it earlier cancels the callbacks.
InternetGET* makeInternetGET(const std::string& url, const Callback& response, const Callback& error);

}  // namespace core
}  // namespace hdi
