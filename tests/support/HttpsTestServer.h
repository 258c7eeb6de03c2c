// A local HTTPS server standing in for the maker's web server: a certificate for "www.norvale.example"
// made at construction, served on 127.0.0.1 at a free port. Clients reach it through the host's network
// settings: connectTo() as the connect-to entry and caFile() as the extra CA bundle.
#pragma once

#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "TempFolder.h"

namespace typecove_test {

class HttpsTestServer {
 public:
  static constexpr const char* kHostName = "www.norvale.example";

  HttpsTestServer() {
    makeCertificate();
    server_.reset(new httplib::SSLServer(certificateFile().c_str(), keyFile().c_str()));
    if (!server_->is_valid()) throw std::runtime_error("the test server cannot use its certificate");
    server_->set_read_timeout(5, 0);
    server_->set_write_timeout(5, 0);
    server_->Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
      answer(request, response);
    });
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("the test server cannot listen on 127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // stop() only reaches a server whose loop runs.
    for (int wait = 0; !server_->is_running() && wait < 5000; ++wait)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  ~HttpsTestServer() {
    server_->stop();
    if (thread_.joinable()) thread_.join();
  }

  HttpsTestServer(const HttpsTestServer&) = delete;
  HttpsTestServer& operator=(const HttpsTestServer&) = delete;

  int port() const { return port_; }
  // The certificate, which is its own authority.
  std::string caFile() const { return certificateFile(); }
  // www.norvale.example:443 answered here.
  std::string connectTo() const { return std::string(kHostName) + ":443:127.0.0.1:" + std::to_string(port_); }

  // What a GET of pathWithQuery ("/a/b?x=1") answers; anything not set answers 404 with an empty body.
  void respond(const std::string& pathWithQuery, int status, const std::string& body) {
    std::lock_guard<std::mutex> lock(mutex_);
    replies_[pathWithQuery] = Reply{status, body, false};
  }

  // A GET of pathWithQuery gets a status line and headers announcing a body, then the connection closes
  // before any byte of the body: the reply is cut off. (The server cannot close before the status line;
  // for no connection at all, use the address of a server already destroyed.)
  void hangUp(const std::string& pathWithQuery) {
    std::lock_guard<std::mutex> lock(mutex_);
    replies_[pathWithQuery] = Reply{200, "", true};
  }

  // The paths with queries received so far, in order.
  std::vector<std::string> requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
  }

 private:
  struct Reply {
    int status;
    std::string body;
    bool hangUp;
  };

  std::string certificateFile() const { return folder_.file("server.pem"); }
  std::string keyFile() const { return folder_.file("server.key"); }

  void makeCertificate() {
    const std::string command =
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -subj '/CN=" +
        std::string(kHostName) + "' -addext 'subjectAltName=DNS:" + kHostName + "' -keyout '" + keyFile() +
        "' -out '" + certificateFile() + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("openssl could not make the test certificate");
  }

  void answer(const httplib::Request& request, httplib::Response& response) {
    Reply reply{404, "", false};
    {
      std::lock_guard<std::mutex> lock(mutex_);
      requests_.push_back(request.target);
      auto found = replies_.find(request.target);
      if (found != replies_.end()) reply = found->second;
    }
    response.status = reply.status;
    if (reply.hangUp) {
      response.set_content_provider(
          1024, "text/plain", [](size_t, size_t, httplib::DataSink&) { return false; });
      return;
    }
    response.set_content(reply.body, "text/plain");
  }

  TempFolder folder_;
  std::unique_ptr<httplib::SSLServer> server_;
  int port_ = 0;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::map<std::string, Reply> replies_;
  std::vector<std::string> requests_;
};

}  // namespace typecove_test
